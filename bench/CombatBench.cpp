// A level's combat load: 200 towers scanning and firing at 1,000 creeps. Reports the cost of a fixed step of
// the whole simulation and heap allocations per frame once the pools are warm (target: none).
#include "AllocationCounter.h"
#include "core/GameTypes.h"
#include "core/Kelvo.h"
#include "core/ObjectPoolManager.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/physics/SphereCollider.h"
#include "shots/ShootObject.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <execinfo.h>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace vh;

// The constructor builds the whole field. The content registry, the scene and the pool manager
// come first, then the shot, because the towers' stats need its pointer.
struct Battlefield {
    World world;

    explicit Battlefield(int towers, int creeps) {
        // A fixed seed scatters the creeps over the same spots in every run, so runs measure the
        // same layout.
        world.random.Seed(11);
        world.time.fixedDeltaTime = 0.015f;
        Resources::Install(world, GameContentRegistry(), std::filesystem::path(VH_SOURCE_DIR) / "content");
        world.CreateScene("Bench");
        ObjectPoolManager::Init();
        SceneObject* shotObj = world.CreateObject("Shot", nullptr, Creation::Dormant);
        auto* shot = shotObj->AddComponent<ShootObject>();
        shot->type = _ShootObjectType::Projectile;
        shot->speed = 30.0f;
        shotObj->SetActive(false);
        world.Wake(*shotObj);
        for (int i = 0; i < creeps; ++i) {
            // Layer, position and stats are filled in while the object is dormant, so they are in
            // place when Wake runs. Init follows last.
            SceneObject* o = world.CreateObject("creep", nullptr, Creation::Dormant);
            o->layer = Kelvo::GetLayerCreep();
            o->transform().SetPosition({world.random.Range(0.0f, 100.0f), 0.0f, world.random.Range(0.0f, 100.0f)});
            auto* c = o->AddComponent<UnitCreep>();
            c->stats = {UnitStat{}};
            c->defaultHP = 1e9f;
            o->AddComponent<SphereCollider>()->SetRadius(0.4f);
            world.Wake(*o);
            c->Init();
        }
        for (int i = 0; i < towers; ++i) {
            SceneObject* o = world.CreateObject("tower", nullptr, Creation::Dormant);
            o->layer = Kelvo::GetLayerTower();
            // Rows of twenty, 5 apart, with 10 between rows: tower 45 stands at x = 25, z = 20,
            // and tower 199 at x = 95, z = 90, within the creeps' 100 by 100 square.
            o->transform().SetPosition({static_cast<float>(i % 20) * 5.0f, 0.0f, static_cast<float>(i / 20) * 10.0f});
            auto* t = o->AddComponent<UnitTower>();
            UnitStat s;
            s.hit = 1.0f;
            s.range = 8.0f;
            s.cooldown = 0.5f;
            s.shootObject = shot;
            t->stats = {s};
            t->maskTarget = 1u << Kelvo::GetLayerCreep();
            t->targetPriority = _TargetPriority::Nearest;
            o->AddComponent<SphereCollider>()->SetRadius(0.5f);
            world.Wake(*o);
            t->Init();
            // This world has no build manager to set the towers going, so their scanning and
            // firing routines are started by hand.
            t->StartRoutine(t->ScanForTargetRoutine());
            t->StartRoutine(t->TurretRoutine());
        }
    }
};

// With VH_BENCH_TRACE set, the call stacks of the first allocations once warm are printed.
void Trace(std::size_t size) {
    static int traced = 0;
    // The count lives as long as the program, so 20 stacks are printed in total, not per run.
    if (traced++ >= 20)
        return;
    // The hook is off while the stack is taken and printed, so an allocation through new in
    // between cannot call Trace again without end.
    bench::g_onAllocation = nullptr;
    void* frames[24];
    const int n = backtrace(frames, 24);
    dprintf(2, "--- allocation of %zu bytes\n", size);
    backtrace_symbols_fd(frames, n, 2);
    bench::g_onAllocation = Trace;
}

void BM_TowersFiringAtCreeps(benchmark::State& state) {
    Battlefield field(200, 1000);
    // Warm: every pool has reached the number of shots in flight at once.
    field.world.RunFrames(600, 1.0 / 60.0);
    // Hooked up only after the warm-up, or building the field would use up the 20 stacks.
    if (getenv("VH_BENCH_TRACE"))
        bench::g_onAllocation = Trace;
    long before = bench::Allocations();
    int64_t framesRun = 0;
    for (auto _ : state) {
        field.world.StepFrame(0.015); // one fixed step per frame
        ++framesRun;
    }
    bench::g_onAllocation = nullptr;
    // A rate, inverted, gives time per step: 500 steps in 2 s are 250 per second, shown as 4 ms.
    state.counters["per_fixed_step"] =
        benchmark::Counter(static_cast<double>(framesRun), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(framesRun ? framesRun : 1);
}
BENCHMARK(BM_TowersFiringAtCreeps)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
