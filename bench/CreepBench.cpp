// Creep movement: 2,000 creeps walking a 20-waypoint route; ns per creep per fixed step, heap allocations per
// step once warm (target: none), and the ratio to a plain loop moving as many bare positions, timed in the
// same run. The second argument is 1 with the straight steps worked out side by side, 0 with every creep
// stepped alone. VH_BENCH_STEPS=N makes one iteration N fixed steps, so instruction counts of the two can be
// compared over the same steps (run with --benchmark_min_time=0).
#include "AllocationCounter.h"
#include "core/GameTypes.h"
#include "core/ObjectPoolManager.h"
#include "platform/World.h"
#include "units/CreepMovement.h"
#include "units/UnitCreep.h"
#include "waves/PathTD.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace vh;

PathTD* MakeRoute(World& world, int waypoints) {
    SceneObject* o = world.CreateObject("route", nullptr, Creation::Dormant);
    PathTD* p = o->AddComponent<PathTD>();
    p->createPathLine = false;
    p->loop = true;
    p->loopPoint = 0;
    for (int i = 0; i < waypoints; ++i) {
        SceneObject* wp = world.CreateObject("wp");
        // A zigzag, so creeps turn at every waypoint.
        wp->transform().SetPosition({static_cast<float>(i) * 10.0f, 0.0f, (i % 2) * 6.0f});
        p->wpList.emplace_back(&wp->transform());
    }
    world.Wake(*o);
    p->Init();
    return p;
}

void BM_CreepsWalkARoute(benchmark::State& state) {
    GameContentRegistry(); // pooled copies carry the creep's registered fields
    World world;
    world.CreateScene("Bench");
    world.time.fixedDeltaTime = 0.02f;
    ObjectPoolManager::Init();
    PathTD* route = MakeRoute(world, 20);
    const int creeps = static_cast<int>(state.range(0));
    SceneObject* tpl = world.CreateObject("creep", nullptr, Creation::Dormant);
    UnitCreep* c = tpl->AddComponent<UnitCreep>();
    c->stats = {UnitStat{}};
    c->moveSpeed = 4.0f;
    for (int i = 0; i < creeps; ++i) {
        SceneObject* o = ObjectPoolManager::Spawn(tpl, route->GetSpawnPoint(), Quaternion::identity());
        UnitCreep* creep = o->GetComponent<UnitCreep>();
        creep->Init(route, i, 0, nullptr);
        // Spread them along the route, as waves spaced by their intervals are, so section changes happen
        // every step.
        creep->waypointID = 1 + i % 18;
        route->GetWPSectionPath(creep->waypointID, creep->subPath);
        const Vector3 from = route->wpSectionList[static_cast<size_t>(creep->waypointID - 1)].GetEndPos();
        const float t = static_cast<float>(i / 18) / static_cast<float>(creeps / 18 + 1);
        o->transform().SetPosition(Vector3::Lerp(from, creep->subPath.front(), t) + creep->pathDynamicOffset);
    }
    CreepMovement::Get(world).SetSideBySide(state.range(1) != 0);
    const char* stepsEnv = std::getenv("VH_BENCH_STEPS");
    const int perIteration = stepsEnv ? std::max(1, std::atoi(stepsEnv)) : 1;
    // Warm: every creep has passed several sections and every list has its capacity.
    for (int i = 0; i < 50; ++i)
        world.StepFrame(world.time.fixedDeltaTime);
    const long before = bench::Allocations();
    long steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int k = 0; k < perIteration; ++k)
            world.StepFrame(world.time.fixedDeltaTime);
        steps += perIteration;
    }
    const double creepNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["allocs_per_step"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(steps ? steps : 1);
    const double perCreepStep = static_cast<double>(steps) * creeps;
    state.counters["ns_per_creep_step"] =
        benchmark::Counter(perCreepStep, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The anchor, in the same run: the same number of creeps moved as bare positions towards their points.
    std::vector<Vector3> pos(static_cast<size_t>(creeps)), goal(static_cast<size_t>(creeps));
    for (int i = 0; i < creeps; ++i) {
        pos[static_cast<size_t>(i)] = {static_cast<float>(i % 97), 0.0f, static_cast<float>(i % 13)};
        goal[static_cast<size_t>(i)] = {static_cast<float>(i % 89) + 200.0f, 0.0f, 50.0f};
    }
    const float step = c->moveSpeed * world.time.fixedDeltaTime;
    const auto t0 = std::chrono::steady_clock::now();
    for (long k = 0; k < steps; ++k) {
        for (size_t i = 0; i < pos.size(); ++i) {
            const Vector3 d = goal[i] - pos[i];
            const float len = d.magnitude();
            pos[i] = pos[i] + d * (std::min(len, step) / (len > 0.0f ? len : 1.0f));
        }
        benchmark::DoNotOptimize(pos.data());
    }
    const double plainNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    state.counters["plain_loop_ns"] = perCreepStep > 0 ? plainNs / perCreepStep : 0.0;
    state.counters["over_plain_loop"] = plainNs > 0 ? creepNs / plainNs : 0.0;
}
BENCHMARK(BM_CreepsWalkARoute)
    ->ArgNames({"creeps", "side_by_side"})
    ->ArgsProduct({{200, 2000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
