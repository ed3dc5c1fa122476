// Shipped levels played to the end by the headless player, as `vornhald play-level` plays them: heap
// allocations inside each frame once the level is warm, and simulated seconds per wall second. With
// VH_BENCH_TRACE set, the call stack of every allocation in a warm frame is printed (the first 40), to find
// what still allocates.
#include "AllocationCounter.h"
#include "core/GameTypes.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/MidiFile.h"
#include "play/LevelPlayer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <execinfo.h>
#include <ostream>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace {

using namespace vh;

// Frames before this are the level's start: pools, buffers and caches fill as the first waves come.
constexpr long kWarmFrames = 3600;

struct FrameCounts {
    long frames = 0;
    long warmFrames = 0;
    long warmAllocations = 0;
    long allocatingFrames = 0;
    // Warm frames that made no object (no pool grew, no tower or model was built) and in which the pointer
    // neither moved nor pressed: what is left there is the frame's own work.
    long quietFrames = 0;
    long quietAllocations = 0;
    long quietAllocatingFrames = 0;
    bool inWarmFrame = false;
    int traced = 0;
    int traceLimit = 0;
};

FrameCounts* g_counts = nullptr;

void Trace(std::size_t size) {
    if (!g_counts || !g_counts->inWarmFrame || g_counts->traced >= g_counts->traceLimit)
        return;
    ++g_counts->traced;
    // Stops tracing the allocations the trace itself makes.
    g_counts->inWarmFrame = false;
    void* frames[24];
    const int n = backtrace(frames, 24);
    dprintf(2, "--- allocation of %zu bytes in frame %ld\n", size, g_counts->frames);
    backtrace_symbols_fd(frames, n, 2);
    g_counts->inWarmFrame = true;
}

// Counts what is allocated between the start of a frame and its end, leaving out the player's decisions and
// the runner's counters, which run between frames.
class FrameAllocations final : public WorldSystem {
public:
    explicit FrameAllocations(FrameCounts& counts) : counts_(counts) {}
    void OnBeforeInput(World& world) override {
        start_ = bench::Allocations();
        objects_ = world.ObjectCount();
        counts_.inWarmFrame = counts_.frames >= kWarmFrames;
    }
    void OnEndOfFrame(World& world) override {
        counts_.inWarmFrame = false;
        const long n = bench::Allocations() - start_;
        const Input& input = world.input;
        const bool pointer = input.touchCount() > 0 || input.GetMouseButton(0) || input.GetMouseButtonUp(0) ||
                             !(input.mousePosition() == lastMouse_);
        lastMouse_ = input.mousePosition();
        const bool quiet = !pointer && world.ObjectCount() <= objects_;
        if (counts_.frames++ >= kWarmFrames) {
            ++counts_.warmFrames;
            counts_.warmAllocations += n;
            if (n > 0)
                ++counts_.allocatingFrames;
            if (quiet) {
                ++counts_.quietFrames;
                counts_.quietAllocations += n;
                counts_.quietAllocatingFrames += n > 0 ? 1 : 0;
            }
            if (n > 0 && counts_.traceLimit > 0)
                dprintf(2, "=== frame %ld %s\n", counts_.frames - 1, quiet ? "quiet" : "loud");
        }
    }

private:
    FrameCounts& counts_;
    long start_ = 0;
    int objects_ = 0;
    Vector3 lastMouse_;
};

// The runner's log is thrown away: a string stream growing would count against the frame it grew in.
class Discard final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BM_ShippedLevel(benchmark::State& state, const char* level, int maxFrames, bool logRaises) {
    Log::SetConsoleEnabled(getenv("VH_BENCH_LOG") != nullptr);
    GameContentRegistry();
    const char* trace = getenv("VH_BENCH_TRACE");
    FrameCounts counts;
    double wall = 0.0;
    Json result;
    for (auto _ : state) {
        counts = {};
        g_counts = &counts;
        if (trace) {
            counts.traceLimit = std::max(1, atoi(trace));
            bench::g_onAllocation = Trace;
        }
        PlayOptions options;
        options.level = level;
        options.seed = 3;
        options.strategy = PlayStrategy::Greedy;
        options.maxFrames = maxFrames;
        options.contentDirectory = std::string(VH_SOURCE_DIR) + "/content";
        options.prepare = [&counts](World& world) { world.AddSystem<FrameAllocations>(counts); };
        options.logRaises = logRaises;
        Discard discard;
        std::ostream log(&discard);
        const auto start = std::chrono::steady_clock::now();
        auto played = PlayLevel(options, log, [](const std::string&) {});
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bench::g_onAllocation = nullptr;
        g_counts = nullptr;
        if (played.IsError()) {
            state.SkipWithError(played.GetError().message.c_str());
            return;
        }
        result = played.Value();
    }
    const double gameSeconds = result.value("gameTime", 0.0);
    state.counters["frames"] = static_cast<double>(counts.frames);
    state.counters["warm_frames"] = static_cast<double>(counts.warmFrames);
    state.counters["allocs_per_frame"] =
        counts.warmFrames > 0 ? static_cast<double>(counts.warmAllocations) / static_cast<double>(counts.warmFrames)
                              : 0.0;
    state.counters["allocating_frames"] = static_cast<double>(counts.allocatingFrames);
    state.counters["quiet_frames"] = static_cast<double>(counts.quietFrames);
    state.counters["quiet_allocs"] = static_cast<double>(counts.quietAllocations);
    state.counters["quiet_allocating_frames"] = static_cast<double>(counts.quietAllocatingFrames);
    state.counters["sim_per_wall"] = wall > 0.0 ? gameSeconds / wall : 0.0;
    state.counters["waves_cleared"] = result.value("wavesCleared", 0.0);
}

// The game's frames; `play-level` also writes a line for every hub raise, which the "_raises_logged" runs
// count as well (JSON built and written per event: the runner's record, not the game's work).
BENCHMARK_CAPTURE(BM_ShippedLevel, level20, "Level 20", 0, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ShippedLevel, level20_raises_logged, "Level 20", 0, true)->Iterations(1)->Unit(benchmark::kSecond);
// Endless: as far as the player gets in twenty game minutes at normal speed.
BENCHMARK_CAPTURE(BM_ShippedLevel, level10_endless, "Level 10 EndLess", 72000, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ShippedLevel, level10_endless_raises_logged, "Level 10 EndLess", 72000, true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// What a level's load pays for its music: the shipped tracks read and voiced (what every load did before a
// device was asked for), and read only (a load without a device, or with one that plays the files itself).
void BM_MusicAtLoad(benchmark::State& state, bool voiced) {
    const std::string folder = std::string(VH_SOURCE_DIR) + "/content/music/";
    size_t frames = 0;
    for (auto _ : state) {
        for (const char* track : {"Outpost", "Siege", "Clearing"}) {
            MidiSong song;
            auto clip = voiced ? Midi::LoadClip(folder + track + ".mid")
                               : Midi::LoadUnvoicedClip(folder + track + ".mid", song);
            if (clip.IsError()) {
                state.SkipWithError(clip.GetError().message.c_str());
                return;
            }
            frames += clip.Value()->frames();
            benchmark::DoNotOptimize(clip.Value()->samples.data());
        }
    }
    state.counters["seconds_of_music"] = static_cast<double>(frames) / AudioClip::kSampleRate / state.iterations();
}
BENCHMARK_CAPTURE(BM_MusicAtLoad, voiced, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MusicAtLoad, read_only, false)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
