// Attacks from a first-person weapon: the same resolution from the instant kill on, never a miss, and the
// weapon's own getters with their perk bonuses.
#include "core/ItemDatabases.h"
#include "fps/FPSWeapon.h"
#include "platform/Log.h"
#include "powers/PerkManager.h"
#include "support/UnitFixture.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::UnitFixture;

// Checks attacks whose source is a first-person weapon and the getters that combine such a
// weapon's stat block with perk bonuses. The fixture creates the weapon dormant, lets the test
// edit its first stat block and only then wakes it. An attack names the weapon and the target and
// is resolved by Process, which fills in the miss flag and the damage. The last test does without
// the fixture and loads the weapon database through Kelvo.
class WeaponFixture : public UnitFixture {
protected:
    FPSWeapon* Weapon(const std::function<void(UnitStat&)>& author = {}) {
        SceneObject* o = g.world.CreateObject("rifle", nullptr, Creation::Dormant);
        auto* w = o->AddComponent<FPSWeapon>();
        w->prefabID = 4;
        if (author)
            author(w->stats[0]);
        g.world.Wake(*o);
        return w;
    }
};

TEST_F(WeaponFixture, WeaponAttacksNeverMissAndWarnAboutNothing) {
    FPSWeapon* w = Weapon([](UnitStat& s) { s.damageMin = s.damageMax = 7; });
    // Minimum and maximum damage of the weapon are equal, so the result of each attack is exactly
    // 7 despite the random range.
    UnitCreep* target = Creep([](UnitCreep& c) {
        c.defaultHP = 100;
        // A dodge chance far above 1 would make practically every dodge roll succeed, so a single
        // roll against it would show up within the fifty attacks.
        c.dodgeChance = 5.0f;
    });
    LogCapture log;
    for (int i = 0; i < 50; ++i) {
        AttackInstance a;
        a.srcWeapon = w;
        a.tgtUnit = target;
        a.Process();
        EXPECT_FALSE(a.missed);
        EXPECT_FLOAT_EQ(a.damage, 7.0f);
    }
    EXPECT_TRUE(log.records.empty());
}

TEST_F(WeaponFixture, WeaponStatsTakeTheirPerkBonuses) {
    FPSWeapon* w = Weapon([](UnitStat& s) {
        s.damageMin = 10;
        s.damageMax = 20;
        s.cooldown = 0.5f;
        s.clipSize = 9;
        s.reloadDuration = 2;
        s.aoeRadius = 2;
        s.stun = Stun(0.5f, 1.0f);
    });
    EXPECT_FLOAT_EQ(w->GetDamageMax(), 20.0f) << "no perk manager: no bonus";
    auto* perks = g.world.CreateObject("perks")->AddComponent<PerkManager>();
    perks->Init();
    // The bonus set as damageMin scales both bounds: 10 * 1.5 = 15 and 20 * 1.5 = 30.
    perks->globalFPSWeaponModifier.stats.damageMin = 0.5f;
    perks->globalFPSWeaponModifier.stats.cooldown = 0.2f;
    perks->globalFPSWeaponModifier.stats.clipSize = 0.5f;
    perks->globalFPSWeaponModifier.stats.stun.duration = 1.0f;
    EXPECT_FLOAT_EQ(w->GetDamageMin(), 15.0f);
    EXPECT_FLOAT_EQ(w->GetDamageMax(), 30.0f);
    // 0.5 * (1 + 0.2) = 0.6. The sign is the opposite of a tower's, where the same bonus shortens
    // the cooldown.
    EXPECT_FLOAT_EQ(w->GetCooldown(), 0.6f) << "weapon cooldown bonuses add to the cooldown";
    EXPECT_EQ(w->GetClipSize(), 13) << "13.5 is cut to a whole clip";
    EXPECT_FLOAT_EQ(w->GetAOERange(), 2.0f);
    // A bonus of 1.0 doubles the duration in the returned record, while the stat block keeps its 1
    // second.
    EXPECT_FLOAT_EQ(w->GetStun().duration, 2.0f);
    EXPECT_FLOAT_EQ(w->stats[0].stun.duration, 1.0f) << "the block's own record is never changed";
}

TEST(WeaponDatabaseTest, TheHubLoadsTheWeaponDatabaseOnce) {
    test::GameWorld g;
    g.world.CreateScene("Level");
    Kelvo::InitDB();
    ASSERT_EQ(Kelvo::GetFpsWeaponDBList().size(), 5u);
    FPSWeapon* rifle = Kelvo::GetDBFpsWeapon(0);
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->weaponName, "Rifle");
    // An id that is not in the database gives null, so callers have to check the result before
    // using it.
    EXPECT_EQ(Kelvo::GetDBFpsWeapon(99), nullptr);
}

} // namespace
} // namespace vh
