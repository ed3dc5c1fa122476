// Resolving and applying attacks: ns per attack, and heap allocations per attack once warm (target: none).
#include "AllocationCounter.h"
#include "core/GameTypes.h"
#include "core/ObjectPoolManager.h"
#include "platform/World.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vh;

// The object starts dormant so that stats, HP and shield are set before Wake and Init run.
template <typename T> T* MakeUnit(World& world, const char* name, UnitStat stat, float hp) {
    SceneObject* o = world.CreateObject(name, nullptr, Creation::Dormant);
    T* u = o->AddComponent<T>();
    u->stats = {stat};
    u->defaultHP = hp;
    u->defaultShield = 50.0f;
    world.Wake(*o);
    u->Init();
    return u;
}

void BM_ResolveAndApplyAttacks(benchmark::State& state) {
    World world;
    world.CreateScene("Bench");
    ObjectPoolManager::Init();
    UnitStat s;
    s.damageMin = 1.0f;
    s.damageMax = 3.0f;
    s.hit = 0.9f;
    s.crit = Critical{0.2f, 2.0f};
    s.shieldPierce = 0.1f;
    UnitTower* tower = MakeUnit<UnitTower>(world, "tower", s, 100.0f);
    // HP is huge so the creep outlasts the run: at 1 to 3 damage before crits, 100,000 attacks
    // take at most 300,000 from 1e12.
    UnitCreep* creep = MakeUnit<UnitCreep>(world, "creep", UnitStat{}, 1e12f);
    creep->dodgeChance = 0.1f;
    const int attacks = static_cast<int>(state.range(0));
    // Same calls as the timed loop, made before the allocation count is read, so first-use growth
    // stays out of the result.
    for (int i = 0; i < 1000; ++i) { // warm
        AttackInstance a(tower, creep);
        a.Process();
        creep->ApplyEffect(a);
    }
    long before = bench::Allocations();
    long done = 0;
    for (auto _ : state) {
        for (int i = 0; i < attacks; ++i) {
            AttackInstance a(tower, creep);
            a.Process();
            creep->ApplyEffect(a);
            benchmark::DoNotOptimize(a.damage);
        }
        done += attacks;
    }
    // Rate inverted gives seconds per attack: 100,000 attacks in 0.01 s yield 1e-7, which the
    // console prints as 100n.
    state.counters["ns_per_attack"] =
        benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The fallback to 1 avoids dividing by zero if no attack was timed.
    state.counters["allocs_per_attack"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(done ? done : 1);
}
// The argument is attacks per iteration, which spreads the loop's own cost thinly.
BENCHMARK(BM_ResolveAndApplyAttacks)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
