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

#include <algorithm>
#include <benchmark/benchmark.h>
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
// Creeps come in this many sub-waves that spawn side by side, each one creep per interval, over one lap of
// the route: the field fills evenly with groups of crowded creeps, as a heavy wave does.
constexpr int kSubWaves = 100;
constexpr float kLapSeconds = 480.0f / 5.0f; // the loop's length over the creeps' speed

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
    // The build manager sets up the placed cannons when the level starts; without it they never scan or fire.
    objects.push_back({{"name", "BuildManager"}, {"components", {{{"component", "BuildManager"}}}}});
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
    const int perSubWave = std::max(1, creeps / kSubWaves);
    for (int left = creeps; left > 0; left -= perSubWave)
        subWaves.push_back({{"unit", {{"prefab", "Bench/Runner"}}},
                            {"count", std::min(left, perSubWave)},
                            {"interval", kLapSeconds / static_cast<float>(perSubWave)},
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
        objects.push_back({{"prefab", "Bench/Cannon"},
                           {"name", "Cannon " + std::to_string(i)},
                           {"transform", {{"position", {x, 0, z}}}}});
    }
    return scene;
}

// The level's own creep, cannon and shot, fixed here so that figures taken on different days measure the
// same level while the game's content grows (models, trails and sounds are presentation, not simulation).
const char* const kPrefabs[][2] = {
    {"Runner", R"({"name": "Runner", "layer": 31, "components": [
        {"component": "UnitCreep", "unitName": "Runner", "defaultHP": 10, "moveSpeed": 5, "lifeCost": 1,
         "valueRscMin": [5, 0], "valueRscMax": [8, 1], "stats": [{}]},
        {"component": "SphereCollider"}]})"},
    {"Cannon", R"({"name": "Cannon", "layer": 29, "components": [
        {"component": "UnitTower", "unitName": "Cannon", "prefabID": 1, "type": "Turret", "targetPriority": "First",
         "stats": [{"damageMin": 4, "damageMax": 6, "cooldown": 0.6, "range": 8, "hit": 1, "cost": [40, 0],
                    "shootObject": {"prefab": "Bench/Bolt"}}]},
        {"component": "SphereCollider", "radius": 0.5}]})"},
    {"Bolt", R"({"name": "Bolt", "layer": 28, "components": [
        {"component": "ShootObject", "type": "Projectile", "speed": 25, "maxShootAngle": 15, "maxShootRange": 6}],
        "transform": {"scale": [0.2, 0.2, 0.2]}})"},
};

// The project's resources (its databases) with the level's prefabs and the generated scene, in a folder of
// its own.
fs::path MakeContent(int creeps) {
    fs::path dir = fs::temp_directory_path() / ("vh-levelbench-" + std::to_string(getpid()));
    fs::create_directories(dir / "scenes");
    const fs::path resources = dir / "resources";
    // A copy, not a link: content paths that leave the content folder are refused.
    fs::copy(fs::path(VH_SOURCE_DIR) / "content" / "resources", resources,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(resources / "Bench");
    for (const auto& [name, text] : kPrefabs)
        std::ofstream(resources / "Bench" / (std::string(name) + ".json")) << text;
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
        // Warm: every creep is out, spread over the loop, and the cannons have fired at them for a while.
        world.StepFrame(kFrame); // the managers start
        SpawnManager::Spawn();
        world.RunFrames(static_cast<int>(kLapSeconds / kFrame) + 120, kFrame);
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
BENCHMARK(BM_Level)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace

BENCHMARK_MAIN();
