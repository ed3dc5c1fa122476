// Creep movement: 2,000 creeps walking a 20-waypoint route; ns per creep per fixed step, and heap allocations
// per step once warm (target: none).
#include "AllocationCounter.h"
#include "core/GameTypes.h"
#include "core/ObjectPoolManager.h"
#include "platform/World.h"
#include "units/UnitCreep.h"
#include "waves/PathTD.h"

#include <benchmark/benchmark.h>
#include <cmath>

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
    // Warm: every creep has passed several sections and every list has its capacity.
    for (int i = 0; i < 50; ++i)
        world.StepFrame(world.time.fixedDeltaTime);
    const long before = bench::Allocations();
    long steps = 0;
    for (auto _ : state) {
        world.StepFrame(world.time.fixedDeltaTime);
        ++steps;
    }
    const double perCreepStep = static_cast<double>(steps) * creeps;
    state.counters["ns_per_creep_step"] =
        benchmark::Counter(perCreepStep, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(steps ? steps : 1);
}
BENCHMARK(BM_CreepsWalkARoute)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
