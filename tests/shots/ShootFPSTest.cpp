// First-person shots: they fly along the aim, take no target, and hit the first thing they meet.
#include "core/Kelvo.h"
#include "fps/FPSWeapon.h"
#include "platform/physics/BoxCollider.h"
#include "shots/ShootObject.h"
#include "support/UnitFixture.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// A weapon and a muzzle stand in for the first-person control. Shots start at the muzzle and
// follow its direction, so a test aims by turning it.
struct ShootFPSFixture : test::UnitFixture {
    FPSWeapon* weapon = nullptr;
    Transform* muzzle = nullptr;

    void SetUp() override {
        UnitFixture::SetUp();
        // Slightly shorter than the frame of 1/60 s used by Frames.
        g.world.time.fixedDeltaTime = 0.015f;
        SceneObject* w = g.world.CreateObject("weapon");
        weapon = w->AddComponent<FPSWeapon>();
        // Equal limits take the chance out of the damage: one hit brings a creep from 100 to
        // exactly 90, and a second would show as 80.
        weapon->stats[0].damageMin = weapon->stats[0].damageMax = 10;
        muzzle = &g.world.CreateObject("muzzle")->transform();
        muzzle->SetPosition({0, 0.5f, 0});
    }

    // The layer and the collider are what let a shot find the creep; 100 health leaves it alive
    // after a hit of 10.
    UnitCreep* SolidCreep(Vector3 at) {
        UnitCreep* c = Creep([](UnitCreep& u) { u.defaultHP = 100; });
        c->sceneObject().layer = Kelvo::GetLayerCreep();
        c->transform().SetPosition(at);
        c->sceneObject().AddComponent<BoxCollider>();
        return c;
    }
    SceneObject* Solid(const char* name, int layer, Vector3 at, Vector3 size = {1, 1, 1}) {
        SceneObject* o = g.world.CreateObject(name);
        o->layer = layer;
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    // A fresh shot at the muzzle, fired as the first-person control fires it.
    Ref<ShootObject> Fire(_ShootObjectType type, float speed = 20.0f) {
        // Created dormant so that type, speed and position are in place before the shot wakes. The
        // caller gets a Ref because a shot can destroy itself, after which the Ref tests false.
        SceneObject* o = g.world.CreateObject("shot", nullptr, Creation::Dormant);
        auto* shot = o->AddComponent<ShootObject>();
        shot->type = type;
        shot->speed = speed;
        o->transform().SetPosition(muzzle->position());
        g.world.Wake(*o);
        // The attack names a weapon but no tower and no target, which is what sets a hand-fired
        // shot apart from a tower's.
        AttackInstance attack;
        attack.srcWeapon = weapon;
        shot->ShootFPS(attack, muzzle);
        return shot;
    }
    void Frames(int n) { g.world.RunFrames(n, 1.0 / 60.0); }
};

// The beam rests on the first creep for three frames and is then swung to the second for a full
// second. The second creep stays unhurt, so the hit is spent once even while the beam still
// shines.
TEST_F(ShootFPSFixture, ABeamSweptAcrossTwoCreepsHurtsOnlyTheFirst) {
    UnitCreep* a = SolidCreep({0, 0.5f, 6});
    UnitCreep* b = SolidCreep({3, 0.5f, 6});
    muzzle->LookAt(a->transform().position());
    Ref<ShootObject> beam = Fire(_ShootObjectType::FPSBeam);
    Frames(3);
    muzzle->LookAt(b->transform().position());
    Frames(60);
    EXPECT_FLOAT_EQ(a->HP, 90.0f);
    EXPECT_FLOAT_EQ(b->HP, 100.0f) << "one beam, one hit";
    EXPECT_FALSE(beam) << "the beam ends after its duration";
}

TEST_F(ShootFPSFixture, AProjectileThatMeetsNothingEndsAfterFiveSeconds) {
    // A negative pitch aims upwards, away from anything to hit. At speed 5 the shot climbs 2.5 a
    // second, about 12 in the 4.8 seconds before the height is checked.
    muzzle->SetRotation(Quaternion::Euler(-30, 0, 0));
    Ref<ShootObject> shot = Fire(_ShootObjectType::FPSProjectile, 5.0f);
    EXPECT_FLOAT_EQ(shot->hitRadius, 0.15f) << "a collider of 0.15 is added when it has none";
    Frames(290);
    ASSERT_TRUE(shot) << "still flying at 4.8 s";
    EXPECT_GT(shot->transform().position().y, 5.0f) << "it flies along the aim";
    // Together with the 290 frames before, this makes 310, or about 5.2 seconds, just past the
    // limit.
    Frames(20);
    EXPECT_FALSE(shot) << "gone after 5 s: no pool holds it, so it is destroyed";
}

TEST_F(ShootFPSFixture, AProjectileHitsTheCreepInItsPathAndStops) {
    UnitCreep* c = SolidCreep({0, 0.5f, 8});
    Ref<ShootObject> shot = Fire(_ShootObjectType::FPSProjectile, 40.0f);
    // Half a second at speed 40 covers up to 20, more than enough for the creep at 8.
    Frames(30);
    EXPECT_FLOAT_EQ(c->HP, 90.0f);
    EXPECT_FALSE(shot);
}

TEST_F(ShootFPSFixture, AnEffectShotStrikesWhatIsInFrontAtOnce) {
    UnitCreep* c = SolidCreep({0, 0.5f, 12});
    Ref<ShootObject> shot = Fire(_ShootObjectType::FPSEffect);
    // Can still be set after firing, because the strike itself comes 0.05 s later.
    shot->hitRadius = 0.2f;
    Frames(2);
    EXPECT_FLOAT_EQ(c->HP, 100.0f) << "the strike waits 0.05 s";
    // Six frames in total make 0.1 s, past the strike but before the end of the shot.
    Frames(4);
    EXPECT_FLOAT_EQ(c->HP, 90.0f);
    Frames(10);
    EXPECT_FALSE(shot) << "ends 0.15 s after firing";
}

// The choice goes by angle and not by distance: the creep behind is the closest at 6, yet it is
// passed over for the one about 10 away near the aim.
TEST_F(ShootFPSFixture, AHandFiredMissileLocksOnTheCreepNearestTheAimAndFollowsIt) {
    UnitCreep* wide = SolidCreep({5, 0.5f, 10});    // about 27 degrees off the aim: outside the lock cone
    UnitCreep* near = SolidCreep({1.5f, 0.5f, 10}); // about 8.5 degrees off
    UnitCreep* behind = SolidCreep({0, 0.5f, -6});
    Ref<ShootObject> missile = Fire(_ShootObjectType::Missile);
    ASSERT_TRUE(missile);
    EXPECT_EQ(missile->target.Get(), near);
    Frames(10);
    near->transform().SetPosition({-2, 0.5f, 8}); // it steps aside; the missile turns after it
    Frames(240);
    EXPECT_FLOAT_EQ(near->HP, 90.0f);
    EXPECT_FLOAT_EQ(wide->HP, 100.0f);
    EXPECT_FLOAT_EQ(behind->HP, 100.0f);
    EXPECT_FALSE(missile) << "spent on the hit";
}

TEST_F(ShootFPSFixture, AHandFiredMissileWithNothingInTheConeBurstsWhereTheAimMeetsTheGround) {
    // The ground's upper face is at y 0, so the aim from (0, 5, 0) meets it at (0, 0, 10). The
    // first creep is about 3.2 from that spot and inside the radius of 3.5; the other is more than
    // 11 away.
    weapon->stats[0].aoeRadius = 3.5f;
    Solid("ground", Kelvo::GetLayerTerrain(), {0, -0.5f, 0}, {100, 1, 100});
    muzzle->SetPosition({0, 5, 0});
    muzzle->LookAt({0, 0, 10});
    UnitCreep* nearSpot = SolidCreep({3.2f, 0.5f, 10}); // 16 degrees off the aim, 3 from the spot
    UnitCreep* away = SolidCreep({8, 0.5f, 2});
    Ref<ShootObject> missile = Fire(_ShootObjectType::Missile);
    ASSERT_TRUE(missile);
    EXPECT_EQ(missile->target.Get(), nullptr) << "no creep within the cone";
    Frames(300);
    EXPECT_FALSE(missile);
    EXPECT_FLOAT_EQ(nearSpot->HP, 90.0f) << "caught in the burst";
    EXPECT_FLOAT_EQ(away->HP, 100.0f);
}

// One row of the splash table: the area radius, the surface that is struck, and whether the creep
// beside the impact must be hurt.
struct SplashCase {
    float aoe;
    int target; // 0 terrain, 1 a tower
    bool hurts;
    const char* what;
};

// Joins the fixture with the table, so each row runs as a test of its own with a fresh world.
class ShootFPSSplash : public ShootFPSFixture, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(ShootFPSSplash, AHitOnTheGroundOrATowerHurtsOnlyWithAnAreaRange) {
    const SplashCase& c = GetParam();
    weapon->stats[0].aoeRadius = c.aoe;
    int layer = c.target == 0 ? Kelvo::GetLayerTerrain() : Kelvo::GetLayerTower();
    // The wall's front face is at z 5.75, straight ahead of the muzzle, so the shot strikes it and
    // no creep.
    Solid("wall", layer, {0, 0.5f, 6}, {4, 4, 0.5f});
    // Stands 1.2 to the side of the aim, so the shot itself passes it by. It is about 1.4 from the
    // impact, inside the area of 2.5.
    UnitCreep* near = SolidCreep({1.2f, 0.5f, 5});
    UnitCreep* far = SolidCreep({12, 0.5f, 5});
    Fire(_ShootObjectType::FPSEffect);
    // A quarter of a second is well past the strike at 0.05 s, so a creep still at full health was
    // really spared.
    Frames(15);
    EXPECT_FLOAT_EQ(near->HP, c.hurts ? 90.0f : 100.0f) << c.what;
    EXPECT_FLOAT_EQ(far->HP, 100.0f) << c.what << ": outside the area";
}

// Both surfaces are tried with and without an area, so the area radius alone decides the outcome.
INSTANTIATE_TEST_SUITE_P(Cases, ShootFPSSplash,
                         ::testing::Values(SplashCase{0.0f, 0, false, "terrain, no area"},
                                           SplashCase{0.0f, 1, false, "tower, no area"},
                                           SplashCase{2.5f, 0, true, "terrain, area"},
                                           SplashCase{2.5f, 1, true, "tower, area"}));

// A tower's projectile is steered by its target, which a hand-fired attack lacks, so it must end
// within two frames instead of staying in the world.
TEST_F(ShootFPSFixture, ATowerTypeShotFiredByHandEndsAtOnce) {
    Ref<ShootObject> shot = Fire(_ShootObjectType::Projectile);
    Frames(2);
    EXPECT_FALSE(shot) << "it would never land without a target";
}

} // namespace
} // namespace vh
