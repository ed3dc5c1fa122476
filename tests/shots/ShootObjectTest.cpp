// Tower-type shots: launch pitch, beams stopping short, effects landing where the target stood, area hits.
#include "shots/ShootObject.h"

#include "platform/Mathf.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/LineRenderer.h"
#include "support/UnitFixture.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::Hitting;
using test::UnitFixture;

// Shots are spawned from a template through the object pool, as towers do it, so a finished shot
// is put away inactive and its fields can still be read.
class ShotTest : public UnitFixture {
protected:
    SceneObject* hitMarker = nullptr;

    void SetUp() override {
        UnitFixture::SetUp();
        hitMarker = g.world.CreateObject("HitMarker");
        // Inactive because it serves as a template: the pool spawns the visible markers from it.
        hitMarker->SetActive(false);
    }
    // Builds a template, not a shot to fire. The author function runs while the object is dormant,
    // and the object is made inactive before Wake, so the template never acts in the world itself.
    ShootObject* Template(_ShootObjectType type, const std::function<void(ShootObject&)>& author = {}) {
        SceneObject* o = g.world.CreateObject("Shot", nullptr, Creation::Dormant);
        auto* so = o->AddComponent<ShootObject>();
        so->type = type;
        so->hitEffect = hitMarker;
        // Leaves the marker active after the hit, so that LastHitAt can still find it in the pool.
        so->destroyHitEffect = false;
        if (author)
            author(*so);
        o->SetActive(false);
        g.world.Wake(*o);
        return so;
    }
    // A health of 1000 survives a hit of 10, which then reads as 990. The hitThreshold of 0.25 is
    // the distance at which a shot counts as arrived.
    UnitCreep* Target(Vector3 pos, float hp = 1000) {
        return Make<UnitCreep>("target", UnitStat{}, [&](UnitCreep& c) {
            c.sceneObject().layer = Kelvo::GetLayerCreep();
            c.transform().SetPosition(pos);
            c.sceneObject().AddComponent<SphereCollider>()->SetRadius(0.3f);
            c.defaultHP = hp;
            c.hitThreshold = 0.25f;
        });
    }
    // Fires `so` from a tower at the origin as the turret routine does.
    ShootObject* Fire(ShootObject* so, UnitTower* tower, UnitCreep* target) {
        // Returns the spawned copy. Tests must look at that one, because the template's own
        // fields, such as hit, do not change with it.
        AttackInstance attack(tower, target);
        attack.Process();
        SceneObject* shot = ObjectPoolManager::Spawn(&so->sceneObject(), tower->transform().position(),
                                                     tower->transform().rotation(), -1.0f);
        ShootObject* fired = shot->GetComponent<ShootObject>();
        fired->Shoot(attack, &tower->transform());
        return fired;
    }
    // Finds where a shot landed from the marker it left: it looks for the pool whose template is
    // hitMarker and takes the last active entry. If no marker is out, it returns a point far from
    // the positions used in these tests.
    Vector3 LastHitAt() {
        for (Pool& p : ObjectPoolManager::instance->poolList) {
            if (p.prefab.Get() == hitMarker && !p.activeList.empty())
                return p.activeList.back()->transform().position();
        }
        return {-999, -999, -999};
    }
};

// Beams and effects report fixed values whatever their fields say, while a projectile returns the
// range and angle it was given.
TEST_F(ShotTest, OnlyArcingShotsRaiseTheTurret) {
    EXPECT_EQ(Template(_ShootObjectType::Beam)->GetMaxShootRange(), 1.0f);
    EXPECT_EQ(Template(_ShootObjectType::Beam)->GetMaxShootAngle(), 0.0f);
    EXPECT_EQ(Template(_ShootObjectType::Effect)->GetMaxShootAngle(), 0.0f);
    ShootObject* p = Template(_ShootObjectType::Projectile, [](ShootObject& s) {
        s.maxShootRange = 7;
        s.maxShootAngle = 40;
    });
    EXPECT_EQ(p->GetMaxShootRange(), 7.0f);
    EXPECT_EQ(p->GetMaxShootAngle(), 40.0f);
}

TEST_F(ShotTest, ProjectileLeavesThirtyDegreesAboveTheLineOfSightAndLandsOnTarget) {
    ShootObject* so = Template(_ShootObjectType::Projectile, [](ShootObject& s) {
        // The target at 10 is far beyond this range, so the full angle of 30 degrees applies.
        s.maxShootRange = 0.5f;
        s.maxShootAngle = 30;
        s.speed = 20;
    });
    UnitCreep* target = Target({0, 0, 10});
    UnitTower* tower = Tower(Hitting(10));
    ShootObject* fired = Fire(so, tower, target);
    Vector3 forward = fired->transform().forward();
    // Tower and target are at the same height, so the line of sight is level and the arcsine of
    // the upward part of the direction is the launch pitch itself.
    EXPECT_NEAR(std::asin(forward.y) * Mathf::Rad2Deg, 30.0f, 1.0f);
    g.Run(2.0f);
    EXPECT_TRUE(fired->hit);
    EXPECT_FLOAT_EQ(target->HP, 990.0f);
    EXPECT_FALSE(fired->sceneObject().activeSelf()) << "back in the pool";
}

TEST_F(ShotTest, MissileReachesAMovingTarget) {
    ShootObject* so = Template(_ShootObjectType::Missile, [](ShootObject& s) { s.speed = 8; });
    UnitCreep* target = Target({0, 0, 10});
    ShootObject* fired = Fire(so, Tower(Hitting(10)), target);
    g.Run(0.5f);
    // After half a second at speed 8 the missile has covered at most 4 of the 10, so the target
    // moves while it is still on its way and it has to turn.
    target->transform().SetPosition({3, 0, 12});
    g.Run(6.0f);
    EXPECT_TRUE(fired->hit);
    EXPECT_FLOAT_EQ(target->HP, 990.0f);
}

TEST_F(ShotTest, BeamStopsShortOfTheTargetByItsArrivalDistance) {
    ShootObject* so = Template(_ShootObjectType::Beam, [&](ShootObject& s) {
        s.beamDuration = 0.3f;
        // The line is a child of the template and is added before it wakes, so the spawned copy
        // brings its own and lists it in lineList.
        g.world.CreateObject("line", &s.transform(), Creation::Dormant)->AddComponent<LineRenderer>();
    });
    UnitCreep* target = Target({0, 0, 10});
    ShootObject* fired = Fire(so, Tower(Hitting(10)), target);
    ASSERT_EQ(fired->lineList.size(), 1u);
    // The end point is the target's distance less its hitThreshold: 10 - 0.25 = 9.75.
    EXPECT_TRUE(fired->lineList[0]->GetPosition(1) == Vector3(0, 0, 9.75f));
    EXPECT_FLOAT_EQ(target->HP, 1000.0f) << "the beam hits when its time is up";
    // Longer than the beam's 0.3 s, so the hit at its end has happened.
    g.Run(0.4f);
    EXPECT_FLOAT_EQ(target->HP, 990.0f);
}

TEST_F(ShotTest, EffectShotLandsWhereTheTargetStoodWhenFired) {
    ShootObject* so = Template(_ShootObjectType::Effect);
    UnitCreep* target = Target({0, 0, 6});
    ShootObject* fired = Fire(so, Tower(Hitting(10)), target);
    g.Run(0.1f);
    EXPECT_FALSE(fired->hit);
    // The target steps 4 aside between firing and landing. The marker must still appear at (0, 0,
    // 6), so the place was fixed when the shot was fired.
    target->transform().SetPosition({4, 0, 6});
    g.Run(0.05f);
    EXPECT_TRUE(fired->hit);
    EXPECT_TRUE(LastHitAt() == Vector3(0, 0, 6));
}

// The blast is centred where the target stood, at z 6, with radius 2. The bystander is 1 away and
// is hit; the target has moved to z 9, 3 away, and is spared although the shot was meant for it;
// the last creep is 6 away.
TEST_F(ShotTest, AreaShotSparesATargetThatWalkedOutAndHitsEveryoneInside) {
    ShootObject* so = Template(_ShootObjectType::Effect);
    UnitStat area = Hitting(10);
    area.aoeRadius = 2;
    // An area hit searches by layer, so the tower's mask must include the creep layer for the
    // bystander to be found.
    UnitTower* tower = Tower(area, [](UnitTower& t) { t.maskTarget = 1u << Kelvo::GetLayerCreep(); });
    UnitCreep* target = Target({0, 0, 6});
    UnitCreep* bystander = Target({1, 0, 6});
    UnitCreep* far = Target({0, 0, 12});
    Fire(so, tower, target);
    target->transform().SetPosition({0, 0, 9});
    g.Run(0.2f);
    EXPECT_FLOAT_EQ(target->HP, 1000.0f);
    EXPECT_FLOAT_EQ(bystander->HP, 990.0f);
    EXPECT_FLOAT_EQ(far->HP, 1000.0f);
}

TEST_F(ShotTest, AShotWithoutATargetGoesStraightBack) {
    ShootObject* so = Template(_ShootObjectType::Projectile);
    SceneObject* shot = ObjectPoolManager::Spawn(&so->sceneObject(), {}, Quaternion::identity(), -1.0f);
    AttackInstance empty;
    shot->GetComponent<ShootObject>()->Shoot(empty, nullptr);
    // Checked without running a frame: the shot is put back within the call to Shoot itself, so it
    // never flies without a goal.
    EXPECT_FALSE(shot->activeSelf());
}

} // namespace
} // namespace vh
