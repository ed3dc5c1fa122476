// Unit stats: effective getters and their bounds, perk bonuses, regeneration and stagger, reuse.
#include "powers/PerkManager.h"
#include "support/UnitFixture.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::UnitFixture;

// Places towers and creeps in a test world, writes their public fields directly, then checks what
// the getters return or what a stretch of simulated time leaves behind. A getter starts from the
// active stat block and adds the unit's own buff and boost fields, plus perk bonuses once a
// PerkManager exists. Health, shield, buffs and slows are instead driven through the unit's calls
// and through Run, which advances the world's time.
TEST_F(UnitFixture, GettersCombineBlockBuffsBoostsWithTheirBounds) {
    UnitStat s;
    s.damageMin = 10;
    s.damageMax = 20;
    s.cooldown = 2;
    s.range = 10;
    s.aoeRadius = 3;
    s.hit = 0.8f;
    UnitTower* t = Tower(s);
    struct Case {
        const char* what;
        float damageBuff, cooldownBuff, rangeBuff, dmgAB, cdAB, rangeAB;
        float damageMin, damageMax, cooldown, range;
    };
    // Buffs and boosts are summed before they scale the block's value. In the second row damage is
    // 10 * (1 + 0.2 + 0.3) = 15, where multiplying them one after the other would give 15.6, and
    // cooldown is 2 * (1 - 0.25 - 0.25) = 1. In the third the cooldown factor would be -0.2, so
    // the 0.05 floor applies. In the last the damage and range factors are negative and both
    // results stop at 0.
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 10, 20, 2, 10},
        {"buffs and boosts add", 0.2f, 0.25f, 0.1f, 0.3f, 0.25f, 0.4f, 15, 30, 1, 15},
        {"cooldown floor", 0, 0.6f, 0, 0, 0.6f, 0, 10, 20, 0.05f, 10},
        {"damage never negative", -1.5f, 0, -2, 0, 0, 0, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        t->damageBuffMul = c.damageBuff;
        t->cooldownBuffMul = c.cooldownBuff;
        t->rangeBuffMul = c.rangeBuff;
        t->dmgABMul = c.dmgAB;
        t->cdABMul = c.cdAB;
        t->rangeABMul = c.rangeAB;
        EXPECT_FLOAT_EQ(t->GetDamageMin(), c.damageMin) << c.what;
        EXPECT_FLOAT_EQ(t->GetDamageMax(), c.damageMax) << c.what;
        EXPECT_FLOAT_EQ(t->GetCooldown(), c.cooldown) << c.what;
        EXPECT_FLOAT_EQ(t->GetRange(), c.range) << c.what;
        EXPECT_FLOAT_EQ(t->GetAOERadius(), 3.0f) << c.what << ": area radius ignores buffs and boosts";
    }
    // The hit modifier is added to the chance instead of scaling it: 0.8 + 0.5 = 1.3.
    t->hitBuffMod = 0.5f;
    EXPECT_FLOAT_EQ(t->GetHit(), 1.3f) << "chances are not clamped";
}

TEST_F(UnitFixture, PerkBonusesReachTowersOfTheirIdOnlyAndNeverCreeps) {
    UnitTower* t = Tower(UnitStat{}, [](UnitTower& u) {
        u.prefabID = 3;
        u.defaultHP = 100;
    });
    UnitTower* other = Tower(UnitStat{}, [](UnitTower& u) {
        u.prefabID = 5;
        u.defaultHP = 100;
    });
    UnitCreep* c = Creep([](UnitCreep& u) { u.defaultHP = 100; });
    // These two checks must come before the manager is created, since its mere presence changes
    // what the getters return.
    EXPECT_FLOAT_EQ(t->GetFullHP(), 100.0f) << "no perk manager: no bonus";
    EXPECT_EQ(PerkManager::GetTowerDodge(3), 0.0f);
    auto* perks = g.world.CreateObject("perks")->AddComponent<PerkManager>();
    perks->Init();
    perks->globalTowerModifier.HP = 0.1f;
    // The global and the matching specific bonus add up: 100 * (1 + 0.1 + 0.4) = 150 for prefab 3.
    // Prefab 5 matches no specific entry and gets 100 * 1.1 = 110.
    PerkTowerModifier specific;
    specific.prefabID = 3;
    specific.HP = 0.4f;
    specific.stats.cooldown = 0.5f;
    specific.stats.stun.duration = 1.0f;
    perks->towerModifierList.push_back(specific);
    EXPECT_FLOAT_EQ(t->GetFullHP(), 150.0f);
    EXPECT_FLOAT_EQ(other->GetFullHP(), 110.0f);
    EXPECT_FLOAT_EQ(c->GetFullHP(), 100.0f);
    // A tower's cooldown bonus is a reduction, so 0.5 halves the one second of a default block.
    EXPECT_FLOAT_EQ(t->GetCooldown(), 0.5f);
    t->ActiveStat().stun = Stun(0.5f, 2.0f);
    // The duration bonus of 1.0 doubles 2 seconds to 4 in the returned record.
    Stun modified = t->GetStun();
    EXPECT_FLOAT_EQ(modified.duration, 4.0f);
    EXPECT_FLOAT_EQ(t->ActiveStat().stun.duration, 2.0f) << "the block's own record is never changed";
    c->ActiveStat().stun = Stun(0.5f, 2.0f);
    EXPECT_FLOAT_EQ(c->GetStun().duration, 2.0f);
}

TEST_F(UnitFixture, RegenerationWaitsOutTheStaggerThenRunsUpToFull) {
    UnitCreep* c = Creep([](UnitCreep& u) {
        u.defaultHP = 100;
        u.HPRegenRate = 2;
        u.HPStaggerDuration = 10;
    });
    c->DamageHP(50);
    Run(9.9f);
    EXPECT_FLOAT_EQ(c->HP, 50.0f);
    // 11 seconds have now passed since the hit, 10 of them stagger, so one second at 2 HP per
    // second has been added. The tolerance covers the frame on which regeneration begins.
    Run(1.1f);
    EXPECT_NEAR(c->HP, 52.0f, 0.1f);
    // The missing 48 HP need about 24 seconds, so a run this long also shows that health stops at
    // its maximum.
    Run(60.0f);
    EXPECT_FLOAT_EQ(c->HP, 100.0f);
}

TEST_F(UnitFixture, NoShieldMeansNoShieldRegenerationAndABrokenShieldStaysBroken) {
    UnitCreep* c = Creep([](UnitCreep& u) {
        u.defaultShield = 0;
        u.shieldRegenRate = 5;
    });
    Run(2.0f);
    EXPECT_EQ(c->shield, 0.0f);
    UnitCreep* shielded = Creep([](UnitCreep& u) {
        u.defaultShield = 10;
        // With no stagger, a pending wait cannot be the reason the shield is still at 0 after five
        // seconds.
        u.shieldStaggerDuration = 0;
    });
    AttackInstance att;
    att.breakShield = true;
    att.damageShield = 4;
    shielded->ApplyEffect(att);
    Run(5.0f);
    EXPECT_EQ(shielded->shield, 0.0f);
    EXPECT_EQ(shielded->GetFullShield(), 0.0f);
}

TEST_F(UnitFixture, ReuseStartsAgainWithFullHealthNoBuffsNoSlows) {
    UnitCreep* c = Creep([](UnitCreep& u) {
        u.defaultHP = 40;
        u.defaultShield = 8;
    });
    EXPECT_EQ(c->shootPoints.size(), 1u);
    EXPECT_EQ(c->shootPoints[0].Get(), &c->transform()) << "an empty shoot-point list fires from the unit";
    c->HP = 3;
    c->shield = 0;
    UnitStat boost;
    boost.buff.damageBuff = 0.5f;
    c->Buff(*Tower(boost));
    c->ApplySlow(Slow(0.5f, 10.0f));
    EXPECT_FLOAT_EQ(c->damageBuffMul, 0.5f);
    EXPECT_FLOAT_EQ(c->slowMultiplier, 0.5f);
    // Switching the object off and on and then calling Init imitates a unit that is taken into
    // play a second time.
    c->sceneObject().SetActive(false);
    c->sceneObject().SetActive(true);
    c->Init();
    EXPECT_EQ(c->HP, 40.0f);
    EXPECT_EQ(c->shield, 8.0f);
    EXPECT_EQ(c->damageBuffMul, 0.0f);
    EXPECT_TRUE(c->activeBuffList.empty());
    EXPECT_EQ(c->slowMultiplier, 1.0f);
    EXPECT_TRUE(c->slowEffectList.empty());
}

TEST_F(UnitFixture, TargetPriorityWrapsBothWays) {
    UnitCreep* c = Creep();
    c->targetPriority = _TargetPriority::Random;
    c->IterateTargetPriority(1);
    EXPECT_EQ(c->targetPriority, _TargetPriority::Nearest);
    c->IterateTargetPriority(-1);
    EXPECT_EQ(c->targetPriority, _TargetPriority::Random);
    c->IterateTargetPriority(-2);
    EXPECT_EQ(c->targetPriority, _TargetPriority::Toughest);
    c->targetPriority = _TargetPriority::Nearest;
    // The step is not a modulo: five steps back through five priorities would otherwise end on
    // Nearest again.
    c->IterateTargetPriority(-5);
    EXPECT_EQ(c->targetPriority, _TargetPriority::Random) << "any negative result wraps to Random";
    c->IterateTargetPriority(3);
    EXPECT_EQ(c->targetPriority, _TargetPriority::Nearest) << "any result above 4 wraps to Nearest";
}

} // namespace
} // namespace vh
