// Targeting and the turret: priorities on a fixed list, directional cones, the firing cycle's timing.
#include "core/GameControl.h"
#include "platform/Mathf.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/AnimationClipLibrary.h"
#include "shots/ShootObject.h"
#include "support/UnitFixture.h"
#include "units/UnitAnimation.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::Hitting;
using test::UnitFixture;

// A creep whose remaining path length is set by the test.
class PathCreep : public UnitCreep {
public:
    float distance = 0.0f;
    // Returning the field lets a test give two creeps the same remaining distance without building
    // a path.
    float GetDistFromDestination() override { return distance; }
};

// Scans are called directly here, with no routine running, so a result depends on the placed
// creeps and the tower's settings and not on frame timing.
class TargetingTest : public UnitFixture {
protected:
    PathCreep* Target(const char* name, Vector3 pos, float hp, float distance = 0.0f) {
        return Make<PathCreep>(name, UnitStat{}, [&](PathCreep& c) {
            c.sceneObject().layer = Kelvo::GetLayerCreep();
            c.sceneObject().transform().SetPosition(pos);
            c.sceneObject().AddComponent<SphereCollider>()->SetRadius(0.3f);
            c.defaultHP = hp;
            c.distance = distance;
        });
    }
    // The default range of 20 takes in the creeps these tests place near the tower, which leaves
    // the choice to the priority. A shorter range is passed to cut a candidate out.
    UnitTower* Scanner(_TargetPriority priority, float range = 20.0f) {
        UnitStat s = Hitting(1);
        s.range = range;
        return Tower(s, [&](UnitTower& t) {
            t.targetPriority = priority;
            t.maskTarget = 1u << Kelvo::GetLayerCreep();
        });
    }
    // The old target is cleared first because a scan keeps a target that is still valid, so a
    // second pick would otherwise just repeat the first. The returned text belongs to the target's
    // own name and must be used while that object lives.
    const char* Picked(UnitTower* t) {
        t->target = nullptr;
        t->ScanForTarget();
        return t->target ? t->target->sceneObject().name.c_str() : "none";
    }
};

TEST_F(TargetingTest, EachPriorityPicksFromTheSameList) {
    // Arguments are position, hit points and remaining path. Nearest takes b at 3 units, Weakest c
    // with 10 hit points, Toughest b with 50. For First, b and c tie at 7 and b was created
    // earlier.
    Target("a", {0, 0, 5}, 30, 12);
    Target("b", {0, 0, 3}, 50, 7);
    Target("c", {0, 0, 8}, 10, 7);
    struct Case {
        _TargetPriority priority;
        const char* expected;
    };
    const Case cases[] = {{_TargetPriority::Nearest, "b"},
                          {_TargetPriority::Weakest, "c"},
                          {_TargetPriority::Toughest, "b"},
                          {_TargetPriority::First, "b"}}; // the earliest of equal path distances
    for (const Case& c : cases)
        EXPECT_STREQ(Picked(Scanner(c.priority)), c.expected) << static_cast<int>(c.priority);
}

TEST_F(TargetingTest, RandomNeverDrawsTheLastCandidate) {
    Target("first", {0, 0, 5}, 10);
    PathCreep* second = Target("second", {0, 0, 6}, 10);
    UnitTower* t = Scanner(_TargetPriority::Random);
    // Repeated because one draw proves little: if the second creep could be drawn at all, fifty
    // picks would almost surely show it.
    for (int i = 0; i < 50; ++i)
        EXPECT_STREQ(Picked(t), "first");
    second->sceneObject().SetActive(false);
    // The range of 5.5 also leaves out the second creep, whose collider begins at 5.7 (6 minus its
    // radius of 0.3). The list then holds one entry, which must still be picked although it is
    // also the last.
    UnitTower* lone = Scanner(_TargetPriority::Random, 5.5f);
    EXPECT_STREQ(Picked(lone), "first") << "a single candidate is that candidate";
}

TEST_F(TargetingTest, ToughestIgnoresUnitsWithNoHitPoints) {
    // Both creeps are in range, so "none" shows that Toughest needs more than zero hit points to
    // choose a unit and does not fall back on the nearest.
    Target("a", {0, 0, 2}, 0);
    Target("b", {0, 0, 3}, 0);
    EXPECT_STREQ(Picked(Scanner(_TargetPriority::Toughest)), "none");
}

TEST_F(TargetingTest, DirectionalConeAcquiresAtHalfAndDropsAtSixTenthsOfItsWidth) {
    UnitTower* t = Scanner(_TargetPriority::Nearest);
    t->directionalTargeting = true;
    // A width of 60 gives two limits on either side of the centre: 30 degrees to acquire a target
    // (half) and 36 to keep one (0.6). The angles below, 31, 29, 35 and 36.5, lie just beside
    // those limits.
    t->dirScanFOV = 60;
    // Gives a point 10 units out, at an angle measured from +Z towards +X. That is well inside the
    // scanner's range of 20, so only the angle decides.
    auto at = [](float degrees) {
        float r = degrees * Mathf::Deg2Rad;
        return Vector3(std::sin(r) * 10, 0, std::cos(r) * 10);
    };
    PathCreep* c = Target("c", at(31), 10);
    EXPECT_STREQ(Picked(t), "none") << "31 degrees off a 60 degree cone";
    c->transform().SetPosition(at(29));
    EXPECT_STREQ(Picked(t), "c");
    c->transform().SetPosition(at(35));
    // Scans directly instead of through Picked, which would drop the target first. At 35 degrees a
    // new target would be refused, so the creep can only stay because it is already held.
    t->ScanForTarget();
    EXPECT_EQ(t->target.Get(), c) << "a target is kept up to 0.6 of the cone";
    c->transform().SetPosition(at(36.5f));
    t->ScanForTarget();
    EXPECT_EQ(t->target.Get(), nullptr);
    t->ChangeScanAngle(90);
    // Ten degrees off the turned centre line, but far outside the cone as it stood before the
    // turn.
    c->transform().SetPosition(at(100));
    EXPECT_STREQ(Picked(t), "c") << "the cone turns with the scan angle";
}

TEST_F(TargetingTest, StunnedUnitsKeepTheirTargetAndDoNotScan) {
    PathCreep* a = Target("a", {0, 0, 5}, 10);
    UnitTower* t = Scanner(_TargetPriority::Nearest);
    t->ScanForTarget();
    ASSERT_EQ(t->target.Get(), a);
    t->stunned = true;
    // At 50 units the creep is far beyond the range of 20, so a scan that ran in spite of the stun
    // would drop it.
    a->transform().SetPosition({0, 0, 50});
    t->ScanForTarget();
    EXPECT_EQ(t->target.Get(), a);
    t->stunned = false;
    t->ScanForTarget();
    EXPECT_EQ(t->target.Get(), nullptr) << "out of range once it scans again";
}

// The firing cycle, observed through the muzzle effect each shot spawns.
class FiringCycleTest : public TargetingTest {
protected:
    // Serves as the prefab of the shots' effect. ShotTimes finds its pool by this pointer and
    // takes the number of active copies as the number of shots so far.
    SceneObject* muzzle = nullptr;
    ShootObject* shot = nullptr;

    void SetUp() override {
        TargetingTest::SetUp();
        AnimationClipLibrary::Default().Add(std::make_shared<AnimationClip>("Fire", 0.5f));
        muzzle = g.world.CreateObject("Muzzle");
        muzzle->SetActive(false);
        SceneObject* shotObj = g.world.CreateObject("Shot", nullptr, Creation::Dormant);
        shot = shotObj->AddComponent<ShootObject>();
        shot->type = _ShootObjectType::Effect;
        shot->shootEffect = muzzle;
        // Spawned effects have to stay active, because ShotTimes counts by the growth of the
        // active list; an effect going back to the pool would hide a later shot.
        shot->destroyShootEffect = false;
        shotObj->SetActive(false);
        g.world.Wake(*shotObj);
    }
    // Clips are registered in a library that is not part of the fixture, so they are removed here
    // or later tests would find them too.
    void TearDown() override { AnimationClipLibrary::Default().Clear(); }

    // All shoot points are the tower's own transform, since only their number matters for the
    // timing. The animation part is there to supply the attack delay that comes before the first
    // shot of a cycle.
    UnitTower* Shooter(float cooldown, int points, float pointDelay, float attackDelay) {
        UnitStat s = Hitting(1);
        s.cooldown = cooldown;
        s.shootObject = shot;
        return Tower(s, [&](UnitTower& t) {
            t.maskTarget = 1u << Kelvo::GetLayerCreep();
            t.targetPriority = _TargetPriority::Nearest;
            t.shootPoints.clear();
            for (int i = 0; i < points; ++i)
                t.shootPoints.push_back(&t.transform());
            t.delayBetweenShootPoint = pointDelay;
            auto* animator = t.sceneObject().AddComponent<Animator>();
            auto* animation = t.sceneObject().AddComponent<UnitAnimation>();
            animation->animator = animator;
            animation->clipAttack = {"Fire"};
            animation->attackDelay = attackDelay;
        });
    }
    // Times (game seconds) at which shots left, over `seconds` of play.
    std::vector<float> ShotTimes(float seconds) {
        std::vector<float> times;
        size_t seen = 0;
        // Frames are 10 ms long. Adding 0.5 rounds to the nearest count, so that a product just
        // below 220 for 2.2 s is not cut down to 219.
        int frames = static_cast<int>(seconds * 100 + 0.5f);
        for (int i = 0; i < frames; ++i) {
            g.world.StepFrame(0.01);
            size_t active = 0;
            for (Pool& p : ObjectPoolManager::instance->poolList) {
                if (p.prefab.Get() == muzzle)
                    active = p.activeList.size();
            }
            // Adds one entry per new effect, so shots leaving in the same frame each get that
            // frame's time. The accuracy is one frame.
            for (; seen < active; ++seen)
                times.push_back(g.world.time.time);
        }
        return times;
    }
};

TEST_F(FiringCycleTest, ShotsLeaveAfterTheAttackDelayAndEachPointDelayAndTheCycleLastsOneCooldown) {
    // The huge hit points keep the creep alive, so the turret has a target for the whole
    // measurement.
    Target("creep", {0, 0, 5}, 1e6f);
    UnitTower* t = Shooter(1.0f, 2, 0.2f, 0.3f);
    t->StartRoutine(t->ScanForTargetRoutine());
    t->StartRoutine(t->TurretRoutine());
    std::vector<float> times = ShotTimes(2.2f);
    ASSERT_GE(times.size(), 4u);
    // The cycle's start is worked back from the first shot, which leaves 0.3 s into it, so the
    // time the first scan took does not matter. Shots are then due at 0.3 and 0.5 s, and one
    // cooldown later at 1.3 and 1.5 s.
    float start = times[0] - 0.3f;
    EXPECT_NEAR(times[1] - start, 0.5f, 0.02f);
    EXPECT_NEAR(times[2] - start, 1.3f, 0.02f) << "the next cycle starts one cooldown after the first";
    EXPECT_NEAR(times[3] - times[2], 0.2f, 0.02f);
}

TEST_F(FiringCycleTest, DelaysLongerThanTheCooldownSetTheCycleLength) {
    Target("creep", {0, 0, 5}, 1e6f);
    // The cooldown of 0.2 s is shorter than the 0.3 + 0.5 s of delays. There is only one shoot
    // point, so the result of 0.8 s also shows that the point delay is waited out after the last
    // point.
    UnitTower* t = Shooter(0.2f, 1, 0.5f, 0.3f);
    t->StartRoutine(t->ScanForTargetRoutine());
    t->StartRoutine(t->TurretRoutine());
    std::vector<float> times = ShotTimes(2.5f);
    ASSERT_GE(times.size(), 2u);
    EXPECT_NEAR(times[1] - times[0], 0.8f, 0.03f) << "0.3 s animation + 0.5 s point delay per cycle";
}

TEST_F(FiringCycleTest, ResetAfterShootLetsTheTurretSwitchTargets) {
    // The turret's choice after a shot depends on this component's resetTargetAfterShoot. The
    // first half of the test needs it on, the second half switches it off.
    g.world.CreateObject("gc")->AddComponent<GameControl>();
    PathCreep* a = Target("a", {0, 0, 5}, 1e6f);
    PathCreep* b = Target("b", {0, 0, 9}, 1e6f);
    UnitTower* t = Shooter(0.5f, 1, 0.0f, 0.0f);
    t->StartRoutine(t->ScanForTargetRoutine());
    t->StartRoutine(t->TurretRoutine());
    g.Run(0.3f);
    EXPECT_EQ(t->target.Get(), a);
    // Creep b is now nearer than a, at 2 units against 5. The 0.6 s that follow cover a full
    // cooldown of 0.5 s, and so at least one reset and scan.
    b->transform().SetPosition({0, 0, 2});
    g.Run(0.6f);
    EXPECT_EQ(t->target.Get(), b) << "a fresh scan after the cycle picks the nearer creep";
    GameControl::instance->resetTargetAfterShoot = false;
    // Creep a is nearer again, at 1 unit against 2, and 1.5 s give about three cycles in which the
    // turret could switch but must not.
    a->transform().SetPosition({0, 0, 1});
    g.Run(1.5f);
    EXPECT_EQ(t->target.Get(), b) << "without the reset a valid target is kept";
}

} // namespace
} // namespace vh
