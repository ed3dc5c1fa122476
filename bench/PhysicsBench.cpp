// OverlapSphere through Bullet's broadphase against a plain walk over every collider with the same exact test,
// both timed in the same run over the same seeded scatter, with their ratio as a counter.
#include "platform/Random.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

using namespace vh;
using Clock = std::chrono::steady_clock;

void BM_OverlapSphere(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    world.CreateScene("Bench");
    Physics& physics = Physics::Get(world);
    Random random(42);
    // Same density at every size: about one collider per 40 square units.
    const float half = std::sqrt(40.0f * static_cast<float>(count)) * 0.5f;
    std::vector<Collider*> colliders;
    colliders.reserve(count);
    for (int i = 0; i < count; ++i) {
        SceneObject* o = world.CreateObject("c");
        o->transform().SetPosition({random.Range(-half, half), random.Range(0.0f, 2.0f), random.Range(-half, half)});
        colliders.push_back(o->AddComponent<SphereCollider>());
    }
    std::vector<Vector3> queries(256);
    for (Vector3& q : queries)
        q = {random.Range(-half, half), 1.0f, random.Range(-half, half)};
    // A few frames with fixed steps, as in the game, before anything is timed.
    world.RunFrames(30);

    double broadphaseSeconds = 0.0, loopSeconds = 0.0;
    long found = 0;
    size_t next = 0;
    std::vector<Collider*> walked;
    for (auto _ : state) {
        Vector3 q = queries[next++ % queries.size()];
        auto t0 = Clock::now();
        std::vector<Collider*> hits = physics.OverlapSphere(q, 5.0f);
        auto t1 = Clock::now();
        walked.clear();
        for (Collider* c : colliders) {
            if (c->OverlapsSphere(q, 5.0f))
                walked.push_back(c);
        }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(hits.data());
        benchmark::DoNotOptimize(walked.data());
        if (hits != walked) {
            state.SkipWithError("broadphase and walk disagree");
            break;
        }
        found += static_cast<long>(hits.size());
        broadphaseSeconds += std::chrono::duration<double>(t1 - t0).count();
        loopSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["broadphase_us"] = broadphaseSeconds / n * 1e6;
        state.counters["loop_us"] = loopSeconds / n * 1e6;
        state.counters["loop_over_broadphase"] = broadphaseSeconds > 0.0 ? loopSeconds / broadphaseSeconds : 0.0;
        state.counters["found_per_query"] = static_cast<double>(found) / n;
    }
}
BENCHMARK(BM_OverlapSphere)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The towers' range scans: two rows of towers along a road, each scanning for creeps (another layer) within 8
// units into one kept buffer, as a cannon does. The creeps walk in clumps with gaps, so most scans meet only
// the neighbouring towers and empty road. Nothing moves between scans, so this is the query side alone.
void BM_TowerScans(benchmark::State& state) {
    const int creeps = static_cast<int>(state.range(0));
    constexpr int kTowers = 300, kTowerLayer = 29, kCreepLayer = 31;
    constexpr float kRoad = 400.0f;
    World world;
    world.CreateScene("Bench");
    Physics& physics = Physics::Get(world);
    Random random(7);
    std::vector<Vector3> towers;
    for (int i = 0; i < kTowers; ++i) {
        const float x = static_cast<float>(i / 2) * (kRoad / (kTowers / 2));
        towers.push_back({x, 0, i % 2 == 0 ? 4.0f : -4.0f});
        SceneObject* o = world.CreateObject("tower");
        o->layer = kTowerLayer;
        o->transform().SetPosition(towers.back());
        o->AddComponent<SphereCollider>()->SetRadius(0.5f);
    }
    // Clumps of ten every 40 units of road.
    for (int i = 0; i < creeps; ++i) {
        SceneObject* o = world.CreateObject("creep");
        o->layer = kCreepLayer;
        const float clump = static_cast<float>(i / 10 % 10) * 40.0f + static_cast<float>(i / 100) * 3.7f;
        o->transform().SetPosition({std::fmod(clump + random.Range(0.0f, 6.0f), kRoad), 0, random.Range(-1.5f, 1.5f)});
        o->AddComponent<SphereCollider>();
    }
    world.RunFrames(30);
    std::vector<Collider*> found;
    long scans = 0, hits = 0, empty = 0;
    for (auto _ : state) {
        for (const Vector3& t : towers) {
            physics.OverlapSphere(t, 8.0f, LayerMask::Layer(kCreepLayer), found);
            hits += static_cast<long>(found.size());
            empty += found.empty() ? 1 : 0;
            benchmark::DoNotOptimize(found.data());
        }
        scans += kTowers;
    }
    state.counters["ns_per_scan"] =
        benchmark::Counter(static_cast<double>(scans), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["found_per_scan"] = scans ? static_cast<double>(hits) / static_cast<double>(scans) : 0.0;
    state.counters["empty_share"] = scans ? static_cast<double>(empty) / static_cast<double>(scans) : 0.0;
}
BENCHMARK(BM_TowerScans)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
