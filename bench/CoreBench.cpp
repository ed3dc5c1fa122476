// Cost of the engine core's hot paths: resuming a routine and dispatching Update, with heap allocations
// counted so a regression that allocates per resume shows up as a non-zero counter.
#include "platform/World.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};

} // namespace

// The replacement new allocates with malloc, so the matching deletes free with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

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
    long allocationsBefore = g_allocations.load();
    long resumesBefore = resumes;
    for (auto _ : state)
        world.StepFrame(1.0 / 60.0);
    long resumed = resumes - resumesBefore;
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(resumed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_resume"] =
        static_cast<double>(g_allocations.load() - allocationsBefore) / static_cast<double>(resumed ? resumed : 1);
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_UpdateDispatch(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    World world;
    world.CreateScene("Bench");
    for (int i = 0; i < components; ++i)
        world.CreateObject("ticker")->AddComponent<Ticker>();
    world.RunFrames(2);
    long allocationsBefore = g_allocations.load();
    for (auto _ : state)
        world.StepFrame(1.0 / 60.0);
    double dispatched = static_cast<double>(state.iterations()) * components;
    state.counters["ns_per_update"] =
        benchmark::Counter(dispatched, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - allocationsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
