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

} // namespace

BENCHMARK_MAIN();
