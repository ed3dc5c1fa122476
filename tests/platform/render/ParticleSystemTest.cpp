// Particle emission, lifetime, counts and determinism, headless.
#include "platform/render/ParticleSystem.h"

#include "platform/World.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Drives a particle system without a renderer by running frames of a World and reading back
// particle counts, ages, colours and positions. Tests either let the system emit by rate while it
// plays, or call Emit for an exact number of particles that do not depend on playing. Frames
// advance time by 1/60 s, so frame counts below stand for durations: 30 frames are 0.5 s. The
// fixture's systems share a 1 s lifetime, 10 births per second and a 2 s duration, and the
// expected counts follow from these.
class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystem* MakeSystem(World& w, bool playOnAwake) {
        // Created dormant so that the fields below are set before Wake; playOnAwake must already
        // hold the caller's choice at that point.
        SceneObject* o = w.CreateObject("Sparks", nullptr, Creation::Dormant);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        ps->startLifetime = 1.0f;
        ps->emissionRate = 10.0f;
        ps->duration = 2.0f;
        w.Wake(*o);
        return ps;
    }
    World world;
};

TEST_F(ParticleSystemTest, EmissionRateAndLifetimeGiveSteadyCount) {
    ParticleSystem* ps = MakeSystem(world, true);
    ASSERT_TRUE(ps->isPlaying());
    // 10 per second for 0.5 s.
    world.RunFrames(30);
    // 10 x 0.5 = 5; the slack of one allows for a birth that falls on a frame boundary.
    EXPECT_NEAR(ps->particleCount(), 5, 1);
    // After a full lifetime, births and deaths balance at rate x lifetime.
    world.RunFrames(90);
    // 120 frames in all, so 2 s have passed and the earliest particles are gone: 10 per second x 1
    // s = 10.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    for (const auto& p : ps->particles())
        EXPECT_LT(p.age, p.lifetime);
}

TEST_F(ParticleSystemTest, BurstDiesAfterLifetimeAndStopKeepsLiveParticles) {
    ParticleSystem* ps = MakeSystem(world, false);
    EXPECT_FALSE(ps->isPlaying());
    ps->Emit(25);
    EXPECT_EQ(ps->particleCount(), 25);
    world.RunFrames(30); // 0.5 s: still alive, and no emission while not playing
    EXPECT_EQ(ps->particleCount(), 25);
    // 61 frames in total, one more than the 60 of the lifetime, so rounding in the summed frame
    // times cannot keep the burst alive.
    world.RunFrames(31);
    EXPECT_EQ(ps->particleCount(), 0);

    ps->Play();
    world.RunFrames(30);
    int live = ps->particleCount();
    ASSERT_GT(live, 0);
    // A plain Stop ends emission only; the 70 frames that follow outlast the 1 s lifetime of even
    // the youngest particle.
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), live);
    world.RunFrames(70);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    // 0.1 s at 10 per second: about one birth is due before the clearing Stop.
    world.RunFrames(6);
    ps->Stop(ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, MaxParticlesCapsEmitAndClearEmpties) {
    ParticleSystem* ps = MakeSystem(world, false);
    ps->maxParticles = 7;
    ps->Emit(20);
    EXPECT_EQ(ps->particleCount(), 7);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, OneShotStopsPlayingWhenLastParticleDies) {
    ParticleSystem* ps = MakeSystem(world, true);
    // Cleared before the first frame runs, so the first 2 s cycle is also the last.
    ps->loop = false;
    world.RunFrames(125); // the 2 s duration is over: emission ends
    // Emission is over, but particles born in the last second are still alive, and they keep the
    // system playing.
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    world.RunFrames(61);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, StartValuesSpeedConeAndColourOverLife) {
    ParticleSystem* ps = MakeSystem(world, false);
    ps->startSize = 0.3f;
    ps->startRotation = 45.0f;
    ps->startSpeed = 2.0f;
    ps->shapeAngle = 30.0f;
    ps->startColor = Color{1, 0.5f, 0, 1};
    ps->colorOverLifetime = true;
    ps->colorOverLifetimeEnd = Color{1, 1, 1, 0};
    ps->transform().SetRotation(Quaternion::Euler(-90, 0, 0)); // forward points up
    ps->Emit(50);
    for (const auto& p : ps->particles()) {
        EXPECT_FLOAT_EQ(p.size, 0.3f);
        EXPECT_FLOAT_EQ(p.rotation, 45.0f);
        EXPECT_NEAR(p.velocity.magnitude(), 2.0f, 1e-4f);
        EXPECT_LE(Vector3::Angle(p.velocity, Vector3::up()), 30.0f + 1e-3f);
        EXPECT_FLOAT_EQ(p.color(*ps).a, 1.0f);
    }
    // Half of the 1 s lifetime, so alpha has faded from 1 halfway to 0; the 0.02 slack covers one
    // frame's share, 1/60.
    world.RunFrames(30);
    for (const auto& p : ps->particles())
        EXPECT_NEAR(p.color(*ps).a, 0.5f, 0.02f);
}

TEST(ParticleDeterminismTest, SameSeedSameParticles) {
    auto run = [](uint64_t seed) {
        // A new World for each run leaves the seed as the only difference between runs.
        World w;
        w.random.Seed(seed);
        auto* ps = w.CreateObject("Sparks")->AddComponent<ParticleSystem>();
        ps->shapeAngle = 90.0f;
        ps->Emit(10);
        w.RunFrames(20);
        std::vector<float> xs;
        for (const auto& p : ps->particles())
            xs.push_back(p.position.x);
        return xs;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST(ParticlePauseTest, TimeScaleZeroFreezesParticles) {
    World w;
    auto* ps = w.CreateObject("Sparks")->AddComponent<ParticleSystem>();
    w.RunFrames(10);
    int count = ps->particleCount();
    // front() needs at least one particle, so the ten frames before must have produced one with
    // the default settings.
    Vector3 first = ps->particles().front().position;
    w.time.timeScale = 0.0f;
    w.RunFrames(60);
    EXPECT_EQ(ps->particleCount(), count);
    EXPECT_EQ(ps->particles().front().position.x, first.x);
}

} // namespace
} // namespace vh
