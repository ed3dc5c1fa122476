// Cost of the engine core's hot paths: resuming a routine and dispatching Update, with heap allocations
// counted so a regression that allocates per resume shows up as a non-zero counter.
#include "AllocationCounter.h"
#include "platform/World.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vh;

class Host : public Component {};

class Ticker : public Component {
public:
    int ticks = 0;
    void Update() override { ++ticks; }
};

Routine Forever(long* resumes) {
    while (true) {
        ++*resumes;
        co_await NextFrame();
    }
}

void BM_RoutineResume(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    World world;
    world.CreateScene("Bench");
    long resumes = 0;
    for (int i = 0; i < routines; ++i) {
        auto* host = world.CreateObject("host")->AddComponent<Host>();
        host->StartRoutine(Forever(&resumes));
    }
    world.RunFrames(3); // warm: wait lists at full capacity
    long allocationsBefore = bench::Allocations();
    long resumesBefore = resumes;
    for (auto _ : state)
        world.StepFrame(1.0 / 60.0);
    long resumed = resumes - resumesBefore;
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(resumed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_resume"] =
        static_cast<double>(bench::Allocations() - allocationsBefore) / static_cast<double>(resumed ? resumed : 1);
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

Routine Ticking(long* resumes, float seconds) {
    while (true) {
        co_await WaitSeconds(seconds);
        ++*resumes;
    }
}

// Many routines waiting on seconds (cooldowns, status effects, spawners) and a few on the next frame: a frame
// should cost what comes due in it, not what waits.
void BM_RoutineTimers(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    World world;
    world.CreateScene("Bench");
    long resumes = 0;
    auto* host = world.CreateObject("host")->AddComponent<Host>();
    for (int i = 0; i < routines; ++i)
        host->StartRoutine(Ticking(&resumes, 0.5f + static_cast<float>(i % 97) * 0.05f));
    for (int i = 0; i < 100; ++i)
        host->StartRoutine(Forever(&resumes));
    world.RunFrames(600); // every wait has come round a few times
    long framesRun = 0;
    for (auto _ : state) {
        world.StepFrame(1.0 / 60.0);
        ++framesRun;
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(framesRun), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["resumes_per_frame"] = static_cast<double>(resumes) / static_cast<double>(600 + framesRun);
}
BENCHMARK(BM_RoutineTimers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_UpdateDispatch(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    World world;
    world.CreateScene("Bench");
    for (int i = 0; i < components; ++i)
        world.CreateObject("ticker")->AddComponent<Ticker>();
    world.RunFrames(2);
    long allocationsBefore = bench::Allocations();
    for (auto _ : state)
        world.StepFrame(1.0 / 60.0);
    double dispatched = static_cast<double>(state.iterations()) * components;
    state.counters["ns_per_update"] =
        benchmark::Counter(dispatched, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - allocationsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
