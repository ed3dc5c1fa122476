// A whole level at scale: 300 cannons along a looping route and 100, 1,000 or 10,000 creeps alive at once,
// loaded from content and played frame by frame as the headless runner does. Reports simulated seconds per
// wall second, the cost per creep per frame and heap allocations per frame once every creep is on the field.
#include "AllocationCounter.h"
#include "core/GameTypes.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneManager.h"
#include "waves/SpawnManager.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

using namespace vh;
namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kTowers = 300;
// Creeps arrive in groups of this many per frame (one sub-wave each), so even 10,000 are out in seconds.
constexpr int kGroup = 100;

// A rectangle 200 long and 40 wide that the creeps walk round for ever; the cannons line both long sides.
json LevelScene(int creeps) {
    json scene;
    json& objects = scene["objects"];
    objects.push_back({{"name", "GameControl"},
                       {"components",
                        {{{"component", "GameControl"},
                          {"playerLife", 1000000},
                          {"levelID", 2},
                          {"mainMenu", "Empty"},
                          {"nextScene", "Scale Level"}}}}});
    objects.push_back({{"name", "ResourceManager"},
                       {"components", {{{"component", "ResourceManager"}, {"startingValueList", {100, 5}}}}}});
    objects.push_back({{"name", "DamageTable"}, {"components", {{{"component", "DamageTable"}}}}});
    const float corners[4][2] = {{0, 0}, {200, 0}, {200, 40}, {0, 40}};
    json route = {{"name", "Loop"}, {"id", "loop"}};
    json refs = json::array();
    for (int i = 0; i < 4; ++i) {
        std::string id = "w" + std::to_string(i);
        route["children"].push_back(
            {{"name", id}, {"id", id}, {"transform", {{"position", {corners[i][0], 0, corners[i][1]}}}}});
        refs.push_back({{"ref", id}});
    }
    route["components"] = {{{"component", "PathTD"},
                            {"dynamicOffset", 1.5},
                            {"loop", true},
                            {"loopPoint", 0},
                            {"createPathLine", false},
                            {"wpList", refs}}};
    objects.push_back(route);
    json subWaves = json::array();
    for (int left = creeps; left > 0; left -= kGroup)
        subWaves.push_back({{"unit", {{"prefab", "Creeps/Runner"}}},
                            {"count", std::min(left, kGroup)},
                            {"interval", 0},
                            {"overrideHP", 1e9}});
    objects.push_back({{"name", "SpawnManager"},
                       {"components",
                        {{{"component", "SpawnManager"},
                          {"spawnMode", "Continous"},
                          {"defaultPath", {{"ref", "loop"}}},
                          {"waveList", {{{"duration", 1000}, {"subWaveList", subWaves}}}}}}}});
    for (int i = 0; i < kTowers; ++i) {
        const int side = i / (kTowers / 2), k = i % (kTowers / 2);
        const float x = 1.0f + static_cast<float>(k) * (198.0f / (kTowers / 2));
        const float z = (side == 0 ? 0.0f : 40.0f) + (k % 2 == 0 ? 4.0f : -4.0f);
        objects.push_back({{"prefab", "Towers/Cannon"},
                           {"name", "Cannon " + std::to_string(i)},
                           {"transform", {{"position", {x, 0, z}}}}});
    }
    return scene;
}

// The project's resources with the generated scene beside them, in a folder of its own.
fs::path MakeContent(int creeps) {
    fs::path dir = fs::temp_directory_path() / ("vh-levelbench-" + std::to_string(getpid()));
    fs::create_directories(dir / "scenes");
    const fs::path resources = dir / "resources";
    // A copy, not a link: content paths that leave the content folder are refused.
    fs::copy(fs::path(VH_SOURCE_DIR) / "content" / "resources", resources,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(dir / "scenes" / "Scale Level.json") << LevelScene(creeps).dump();
    return dir;
}

void BM_Level(benchmark::State& state) {
    const int creeps = static_cast<int>(state.range(0));
    const fs::path content = MakeContent(creeps);
    Log::SetConsoleEnabled(getenv("VH_BENCH_LOG") != nullptr);
    {
        World world;
        world.random.Seed(17);
        Resources::Install(world, GameContentRegistry(), content);
        if (auto loaded = SceneManager::Get(world).LoadScene("Scale Level"); loaded.IsError()) {
            state.SkipWithError(loaded.GetError().message.c_str());
            return;
        }
        // Warm: every creep is out (a group a frame) and the cannons have fired for a few seconds.
        world.StepFrame(kFrame); // the managers start
        SpawnManager::Spawn();
        world.RunFrames(creeps / kGroup + 240, kFrame);
        const long before = bench::Allocations();
        long frames = 0;
        for (auto _ : state) {
            world.StepFrame(kFrame);
            ++frames;
        }
        const double n = static_cast<double>(frames ? frames : 1);
        state.counters["sim_s_per_wall_s"] =
            benchmark::Counter(static_cast<double>(frames) * kFrame, benchmark::Counter::kIsRate);
        state.counters["ns_per_creep_frame"] = benchmark::Counter(
            static_cast<double>(frames) * creeps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["allocs_per_frame"] = static_cast<double>(bench::Allocations() - before) / n;
        state.counters["creeps_alive"] = SpawnManager::GetActiveUnitCount();
    }
    Log::SetConsoleEnabled(true);
    if (!getenv("VH_BENCH_LOG"))
        fs::remove_all(content);
}
// Few frames at the top end: before the pair fix one frame of 10,000 creeps took most of a tenth of a second.
BENCHMARK(BM_Level)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_Level)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace

BENCHMARK_MAIN();
