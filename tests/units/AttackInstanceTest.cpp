// Attack resolution and damage: the order of the rolls, shields, kills, status effects and their routines.
#include "core/RunState.h"
#include "platform/Log.h"
#include "support/UnitFixture.h"
#include "units/DamageTable.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::Hitting;
using test::UnitFixture;

// Only resolves the record and leaves the target's hit points and shield alone. A test that wants
// the result to land passes the returned record to ApplyEffect itself.
AttackInstance Attack(Unit* s, Unit* t) {
    AttackInstance a(s, t);
    a.Process();
    return a;
}

// Each miss rate comes from real rolls. At a dodge of 0.3, 4000 attacks have a standard deviation
// near 0.007, so a tolerance of 0.03 is about four deviations. A dodge of 1.5 pushes the chance
// below zero, which has to mean a miss every time, hence the exact count.
TEST_F(UnitFixture, HitChanceIsHitMinusDodgeClamped) {
    UnitTower* s = Tower(Hitting(1));
    UnitCreep* nimble = Creep([](UnitCreep& u) { u.dodgeChance = 0.3f; });
    UnitCreep* ghost = Creep([](UnitCreep& u) { u.dodgeChance = 1.5f; });
    int misses = 0, ghostMisses = 0;
    for (int i = 0; i < 4000; ++i) {
        misses += Attack(s, nimble).missed;
        ghostMisses += Attack(s, ghost).missed;
    }
    EXPECT_NEAR(misses / 4000.0, 0.3, 0.03);
    EXPECT_EQ(ghostMisses, 4000);
    AttackInstance once(s, nimble);
    once.Process();
    bool first = once.missed;
    // The flag is flipped so the record holds a value its first resolve did not give. A second
    // Process that wrote the first outcome back would then show.
    once.missed = !first;
    once.Process();
    EXPECT_EQ(once.missed, !first) << "a record is resolved only once";
}

// The same tower attacks twice within one capture, so a warning held back after its first
// appearance would count 1 and fail.
TEST_F(UnitFixture, ZeroHitChanceWarnsOnEveryAttack) {
    UnitStat blind = Hitting(5);
    blind.hit = 0;
    UnitTower* s = Tower(blind, [](UnitTower& u) { u.unitName = "Blind"; });
    UnitCreep* t = Creep();
    LogCapture log;
    Attack(s, t);
    Attack(s, t);
    EXPECT_EQ(log.Count("Attacking unit (Blind) has default hitChance of 0%, is this intended?"), 2);
}

TEST_F(UnitFixture, ShotsOfOneCycleShareTheDamage) {
    // The damage is divided by the number of shoot points, 10 / 2 = 5. The same transform listed
    // twice still counts as two points.
    UnitTower* s = Tower(Hitting(10), [](UnitTower& u) { u.shootPoints = {&u.transform(), &u.transform()}; });
    UnitCreep* t = Creep([](UnitCreep& u) { u.defaultHP = 100; });
    EXPECT_FLOAT_EQ(Attack(s, t).damage, 5.0f);
}

TEST_F(UnitFixture, ImmunityToCritsStillSpendsTheRoll) {
    UnitStat crit = Hitting(10);
    // A chance of 1 makes the critical certain, so the plain creep takes 10 * 3 = 30 and the
    // immune one stays at 10.
    crit.crit = Critical{1.0f, 3.0f};
    UnitTower* s = Tower(crit);
    UnitCreep* immune = Creep([](UnitCreep& u) {
        u.immuneToCrit = true;
        u.defaultHP = 100;
    });
    UnitCreep* plain = Creep([](UnitCreep& u) { u.defaultHP = 100; });
    g.world.random.Seed(7);
    AttackInstance a = Attack(s, immune);
    // The number drawn right after the attack shows how far the attack moved the random stream.
    // Both runs start from seed 7, so if immunity skipped the critical roll, the two numbers would
    // come from different places in the stream and every later roll in a run would shift with it.
    uint32_t afterImmune = g.world.random.NextUInt();
    g.world.random.Seed(7);
    AttackInstance b = Attack(s, plain);
    uint32_t afterPlain = g.world.random.NextUInt();
    EXPECT_FALSE(a.critical);
    EXPECT_FLOAT_EQ(a.damage, 10.0f);
    EXPECT_TRUE(b.critical);
    EXPECT_FLOAT_EQ(b.damage, 30.0f);
    EXPECT_EQ(afterImmune, afterPlain) << "both attacks drew the same number of rolls";
}

TEST_F(UnitFixture, DamageTableScalesByArmourAgainstDamageType) {
    g.run().damageTypeList = {DamageType{}, DamageType{}};
    ArmorType heavy;
    // Only damage type 0 has an entry here. Type 1 exists in the list but lies past the end of
    // this armour's modifiers, and must give 1.0 rather than read beyond them.
    heavy.modifiers = {0.5f};
    g.run().armorTypeList = {ArmorType{}, heavy};
    UnitTower* s = Tower(Hitting(20));
    UnitCreep* t = Creep([](UnitCreep& u) {
        u.armorType = 1;
        u.defaultHP = 100;
    });
    EXPECT_FLOAT_EQ(Attack(s, t).damage, 10.0f);
    struct Case {
        int armor, damage;
        float expected;
    };
    // Only the first case finds the 0.5 entry. The others cover a damage type without a modifier,
    // the plain armour, an armour index past the list, negative indices and a damage index past
    // the list; each of them falls back to 1.0, which leaves damage unscaled.
    const Case cases[] = {{1, 0, 0.5f}, {1, 1, 1.0f}, {0, 0, 1.0f}, {5, 0, 1.0f}, {-3, -1, 1.0f}, {1, 7, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DamageTable::GetModifier(c.armor, c.damage), c.expected) << c.armor << "," << c.damage;
}

TEST_F(UnitFixture, ShieldTakesDamageFirstUnlessPierced) {
    UnitStat six = Hitting(6);
    UnitCreep* t = Creep([](UnitCreep& u) {
        u.defaultHP = 10;
        u.defaultShield = 4;
    });
    // Process splits the 6 points against the shield the target has at that moment: 4 go to the
    // shield and the remaining 2 to hit points, so applying the record leaves 10 - 2 = 8.
    AttackInstance a = Attack(Tower(six), t);
    EXPECT_FLOAT_EQ(a.damageShield, 4);
    EXPECT_FLOAT_EQ(a.damageHP, 2);
    t->ApplyEffect(a);
    EXPECT_FLOAT_EQ(t->shield, 0);
    EXPECT_FLOAT_EQ(t->HP, 8);

    // With certain pierce the shield is passed over as a whole, and all 6 points go to hit points
    // instead of the 2 that spilled over before.
    six.shieldPierce = 1.0f;
    UnitCreep* t2 = Creep([](UnitCreep& u) {
        u.defaultHP = 10;
        u.defaultShield = 4;
    });
    AttackInstance p = Attack(Tower(six), t2);
    EXPECT_TRUE(p.pierceShield);
    EXPECT_FLOAT_EQ(p.damageShield, 0);
    EXPECT_FLOAT_EQ(p.damageHP, 6);
}

TEST_F(UnitFixture, ShieldOnlyAttacksNeverTakeHitPointsOrKill) {
    // 500 is far more than shield and hit points together, so the surplus over the 4 shield points
    // must be dropped. If it spilled over as in an ordinary attack, the creep would die.
    UnitStat s = Hitting(500);
    s.damageShieldOnly = true;
    UnitTower* tower = Tower(s);
    UnitCreep* t = Creep([](UnitCreep& u) {
        u.defaultHP = 10;
        u.defaultShield = 4;
    });
    AttackInstance a = Attack(tower, t);
    EXPECT_EQ(a.damageHP, 0.0f);
    EXPECT_FALSE(a.destroy);
    t->ApplyEffect(a);
    EXPECT_FLOAT_EQ(t->HP, 10);
    EXPECT_FALSE(t->destroyed);
}

TEST_F(UnitFixture, InstantKillTakesTheRemainingHitPointsAndLeavesTheShield) {
    UnitStat s = Hitting(1);
    // The first number is the chance, the second the share of full hit points at which the kill
    // becomes possible. 100 of 100 is above 0.5, while 40 of 100 is below it.
    s.instantKill = InstantKill(1.0f, 0.5f);
    UnitCreep* healthy = Creep([](UnitCreep& u) {
        u.defaultHP = 100;
        u.defaultShield = 5;
    });
    UnitTower* tower = Tower(s);
    EXPECT_FALSE(Attack(tower, healthy).instantKill) << "above the threshold";
    healthy->HP = 40;
    AttackInstance a = Attack(tower, healthy);
    EXPECT_TRUE(a.instantKill);
    EXPECT_TRUE(a.destroy);
    // The damage becomes the 40 hit points left instead of the stat's 1, and it bypasses the
    // shield, which still holds its 5 afterwards.
    EXPECT_FLOAT_EQ(a.damage, 40.0f);
    healthy->ApplyEffect(a);
    EXPECT_TRUE(healthy->destroyed);
    EXPECT_FLOAT_EQ(healthy->shield, 5.0f);
}

// Whether the hit kills is settled before the effects are decided: 50 damage against 10 hit points
// sets destroy and leaves all three effect flags off, while the same tower against 1000 hit points
// sets them all.
TEST_F(UnitFixture, AKillingHitCarriesNoStatusEffects) {
    UnitStat s = Hitting(50);
    s.stun = Stun(1.0f, 2.0f);
    s.slow = Slow(0.5f, 2.0f);
    s.dot = Dot(2.0f, 1.0f, 1.0f);
    UnitTower* tower = Tower(s);
    UnitCreep* weak = Creep([](UnitCreep& u) { u.defaultHP = 10; });
    AttackInstance kill = Attack(tower, weak);
    EXPECT_TRUE(kill.destroy);
    EXPECT_FALSE(kill.stunned || kill.slowed || kill.dotted);
    UnitCreep* tough = Creep([](UnitCreep& u) { u.defaultHP = 1000; });
    AttackInstance hit = Attack(tower, tough);
    EXPECT_TRUE(hit.stunned && hit.slowed && hit.dotted);
    UnitCreep* immune = Creep([](UnitCreep& u) {
        u.defaultHP = 1000;
        u.immuneToStun = u.immuneToSlow = true;
    });
    AttackInstance shrugged = Attack(tower, immune);
    EXPECT_FALSE(shrugged.stunned || shrugged.slowed);
    EXPECT_TRUE(shrugged.dotted) << "no unit is exempt from damage over time";
}

TEST_F(UnitFixture, ANewStunReplacesWhatIsLeft) {
    UnitCreep* c = Creep();
    c->ApplyStun(5.0f);
    Run(1.0f);
    EXPECT_TRUE(c->stunned);
    // About 4 seconds of the first stun are left here. Keeping the longer one would give 4 and
    // adding them 6; the new stun must set exactly 2, even though that shortens the wait.
    c->ApplyStun(2.0f);
    EXPECT_FLOAT_EQ(c->stunDuration, 2.0f);
    Run(1.9f);
    EXPECT_TRUE(c->stunned);
    Run(0.2f);
    EXPECT_FALSE(c->stunned);
}

TEST_F(UnitFixture, TheStrongestSlowWinsAndSlowsDoNotStack) {
    UnitCreep* c = Creep();
    // A lower multiplier is a stronger slow. Both stay listed with their own times: 0.5 rules for
    // the first second, 0.8 takes over until three seconds, then 1.0 returns. Multiplying them
    // would give 0.4 at the first check.
    c->ApplySlow(Slow(0.5f, 1.0f));
    c->ApplySlow(Slow(0.8f, 3.0f));
    EXPECT_FLOAT_EQ(c->slowMultiplier, 0.5f);
    Run(1.5f);
    EXPECT_FLOAT_EQ(c->slowMultiplier, 0.8f);
    Run(2.0f);
    EXPECT_FLOAT_EQ(c->slowMultiplier, 1.0f);
    EXPECT_TRUE(c->slowEffectList.empty());
}

TEST_F(UnitFixture, DamageOverTimeTicksEveryIntervalForItsDuration) {
    struct Case {
        float duration, interval;
        int ticks;
    };
    // A zero interval would mean endless ticks at once; it ticks once.
    const Case cases[] = {{3.0f, 1.0f, 3}, {2.5f, 1.0f, 2}, {0.5f, 1.0f, 0}, {2.0f, 0.0f, 1}};
    for (const Case& c : cases) {
        UnitCreep* u = Creep([](UnitCreep& x) {
            x.defaultHP = 100;
            x.HPStaggerDuration = 0;
        });
        u->ApplyDot(Dot(c.duration, c.interval, 5.0f));
        // Stopping short of the first full interval shows that a tick comes at the end of its
        // interval, not when the effect is applied. The zero interval is the exception and has
        // already taken its 5 points.
        Run(0.9f);
        EXPECT_FLOAT_EQ(u->HP, c.interval == 0.0f ? 95.0f : 100.0f) << c.duration << "/" << c.interval;
        Run(10.0f);
        EXPECT_FLOAT_EQ(u->HP, 100.0f - 5.0f * c.ticks) << c.duration << "/" << c.interval;
    }
}

TEST_F(UnitFixture, DamageOverTimeTickTimesAndStopOnDeath) {
    UnitCreep* u = Creep([](UnitCreep& x) { x.defaultHP = 12; });
    // The creep leaves the scene once destroyed; hold it weakly.
    Ref<UnitCreep> creep(u);
    u->ApplyDot(Dot(3.0f, 1.0f, 5.0f));
    // The slight overshoot puts each check just after a tick: 12 falls to 7, then to 2, and the
    // third tick takes the last hit points.
    Run(1.05f);
    EXPECT_FLOAT_EQ(creep->HP, 7.0f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(creep->HP, 2.0f);
    Run(1.0f);
    EXPECT_TRUE(!creep || creep->destroyed) << "the tick that takes HP to 0 destroys";
}

TEST_F(UnitFixture, HealingClampsAtFullAndDestroyedUnitsIgnoreAttacks) {
    UnitCreep* u = Creep([](UnitCreep& x) { x.defaultHP = 20; });
    u->HP = 5;
    u->RestoreHP(100);
    EXPECT_FLOAT_EQ(u->HP, 20);
    u->ApplyDamage(25);
    EXPECT_TRUE(u->destroyed);
    AttackInstance late;
    late.damageHP = 3;
    // The value left after death is stored rather than assumed, so the check holds whatever number
    // the overkill of 25 against 20 left behind.
    float hp = u->HP;
    u->ApplyEffect(late);
    EXPECT_FLOAT_EQ(u->HP, hp);
}

} // namespace
} // namespace vh

namespace vh {
namespace {

TEST(DamageTableTest, ALevelsTableLoadsTheDatabaseAndOutOfRangeFallsBackToOne) {
    test::GameWorld g;
    // Must come before Load: with the lists still empty, even a valid pair of indices has to give
    // 1.
    EXPECT_EQ(DamageTable::GetModifier(1, 0), 1.0f) << "no table loaded yet";
    g.Load("Spine Test");
    ASSERT_EQ(g.run().armorTypeList.size(), 5u);
    EXPECT_EQ(g.run().damageTypeList.size(), 4u);
    // Plate against kinetic shot, flesh against a blast, ethereal against energy.
    EXPECT_FLOAT_EQ(DamageTable::GetModifier(1, 0), 0.5f);
    EXPECT_FLOAT_EQ(DamageTable::GetModifier(0, 1), 1.25f);
    EXPECT_FLOAT_EQ(DamageTable::GetModifier(2, 2), 1.5f);
    // With five armour types and four damage types, indices 5 and 4 are the first ones past the
    // end of each list.
    EXPECT_FLOAT_EQ(DamageTable::GetModifier(5, 0), 1.0f);
    EXPECT_FLOAT_EQ(DamageTable::GetModifier(0, 4), 1.0f);
}

} // namespace
} // namespace vh
