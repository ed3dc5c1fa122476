// Abilities: energy, availability, target selection with the pointer, activation and the standard effect.
#include "powers/AbilityManager.h"

#include "PowersFixture.h"
#include "building/BuildManager.h"
#include "core/ObjectPoolManager.h"
#include "platform/Quaternion.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::PowersFixture;
using test::Recorded;

// Frame length in seconds, at 60 frames per second. The tests time delays against it: Step(10) is
// about 0.167 s and Step(20) about 0.333 s, so a 0.25 s delay falls between them.
constexpr double kFrame = 1.0 / 60.0;

// A 10 x 10 ground at y = 0 seen from 20 units straight above, creeps and towers standing on it.
struct AbilityManagerTest : PowersFixture {
    void Step(int frames = 1) { g.world.RunFrames(frames, kFrame); }

    // Call this before Screen() or ClickAt(), which project through the main camera made here. The
    // box is 1 unit high and centred at y = -0.5, so its top face lies at y = 0 and it spans -5 to
    // 5 in x and z. A point such as x = 9 is therefore in view of the pointer code but off the
    // ground.
    void Ground() {
        SceneObject* cam = g.world.CreateObject("camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform().SetPosition({0, 20, 0});
        cam->transform().SetRotation(Quaternion::Euler(90, 0, 0));
        SceneObject* ground = g.world.CreateObject("ground", nullptr, Creation::Dormant);
        ground->layer = Kelvo::GetLayerTerrain();
        ground->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
        ground->transform().SetPosition({0, -0.5f, 0});
        g.world.Wake(*ground);
    }
    // Builds the unit dormant so that layer, position, collider and defaultHP are in place before
    // Wake() and Init() run. Tests count on the result starting with 100 HP, and write to HP
    // afterwards when they need a wounded unit.
    template <typename T> T* Place(const char* name, int layer, Vector3 pos) {
        SceneObject* o = g.world.CreateObject(name, nullptr, Creation::Dormant);
        o->layer = layer;
        o->transform().SetPosition(pos);
        o->AddComponent<BoxCollider>();
        T* unit = o->AddComponent<T>();
        unit->defaultHP = 100.0f;
        g.world.Wake(*o);
        unit->Init();
        return unit;
    }
    // The layer can be replaced so that a test can make a flying creep by passing
    // Kelvo::GetLayerCreepF().
    UnitCreep* Creep(Vector3 pos, int layer = 31) { return Place<UnitCreep>("creep", layer, pos); }
    UnitTower* Tower(Vector3 pos) { return Place<UnitTower>("tower", Kelvo::GetLayerTower(), pos); }

    Vector3 Screen(Vector3 world) { return Camera::main(g.world)->WorldToScreenPoint(world); }
    // The pointer goes to the point, rests a frame there, and clicks.
    void ClickAt(Vector3 world) {
        Vector3 s = Screen(world);
        g.world.input.QueueMouseMove({s.x, s.y});
        // Selection starts a frame after SelectAbility(), so a caller that has just chosen an
        // ability needs these frames before the button goes down.
        Step(2);
        g.world.input.QueueMouseButton(0, true);
        Step();
        // The release is queued but no frame follows it here. The caller has to Step() before its
        // outcome can be checked in full.
        g.world.input.QueueMouseButton(0, false);
    }
    // Writes the field directly instead of going through GainEnergy(), and includes any cap perks
    // already bought. It needs the manager, so call it after Level().
    void FullEnergy() { abilities->energy = AbilityManager::GetEnergyFull(); }
};

TEST_F(AbilityManagerTest, EnergyRegeneratesEachFixedStepAndReportsFullOnce) {
    // Level() takes the perk manager's setup first and the ability manager's second; {} leaves the
    // perk side as it is.
    Level({}, [](AbilityManager& am) {
        am.energyRate = 10.0f;
        am.fullEnergy = 20.0f;
    });
    int full = 0;
    EventToken t = Kelvo::onEnergyFullE.Subscribe([&] { ++full; });
    // At 10 per second, one second gives about 10. The tolerance of 0.2 leaves room for how the
    // fixed steps fall within the frames.
    g.Run(1.0f);
    EXPECT_NEAR(AbilityManager::GetEnergy(), 10.0f, 0.2f);
    // Another 1.5 s would bring the total to about 25, so the cap of 20 cuts it and the comparison
    // can be exact. The pool then stays full for the rest of the run without a second event.
    g.Run(1.5f);
    EXPECT_EQ(AbilityManager::GetEnergy(), 20.0f);
    EXPECT_EQ(full, 1);
    // Dropping just below the cap arms the event again. The missing 0.1 takes about 0.01 s at this
    // rate, so the half second ahead holds one filling and many steps at the cap.
    abilities->energy = 19.9f;
    g.Run(0.5f);
    EXPECT_EQ(full, 2) << "every filling";
    abilities->energy = 5.0f;
    // 5 + 100 would be 105, and the cap holds it at 20. The frame after it checks that
    // regeneration does not mistake the already full pool for a filling of its own.
    AbilityManager::GainEnergy(100);
    EXPECT_EQ(AbilityManager::GetEnergy(), 20.0f) << "capped";
    g.world.StepFrame(kFrame);
    EXPECT_EQ(full, 2) << "a gain that fills the pool raises nothing";
}

TEST_F(AbilityManagerTest, OnlyChargeOnSpawnKeepsEnergyUntilTheGameStarts) {
    Level({}, [](AbilityManager& am) {
        am.onlyChargeOnSpawn = true;
        am.energy = 3.0f;
    });
    // Two seconds at the default rate of 2 would have added 4, so an unchanged 3 shows that
    // regeneration is held back and not merely slow.
    g.Run(2.0f);
    EXPECT_EQ(AbilityManager::GetEnergy(), 3.0f);
    // Starting the game releases the charge: 3 + 2 x 1 s = 5.
    GameControl::StartGame();
    g.Run(1.0f);
    EXPECT_NEAR(AbilityManager::GetEnergy(), 5.0f, 0.05f);
}

TEST_F(AbilityManagerTest, PerksRaiseTheCapAndTheRateAndStartWithFullEnergyFillsThePool) {
    AddPerk(1, _PerkType::EnergyIncreaseCap, [](Perk& p) { p.value = 50.0f; });
    AddPerk(2, _PerkType::EnergyRegen, [](Perk& p) { p.value = 3.0f; });
    Level({}, [](AbilityManager& am) { am.startWithFullEnergy = true; });
    EXPECT_EQ(AbilityManager::GetEnergy(), 100.0f);
    // Both perks add to the base value instead of scaling it: the cap goes from 100 to 100 + 50
    // and the rate from 2 to 2 + 3. Raising the cap gives no energy, so the pool goes on from 100
    // and reaches 105 a second later.
    PerkManager::PurchasePerk(1, false);
    PerkManager::PurchasePerk(2, false);
    EXPECT_EQ(AbilityManager::GetEnergyFull(), 150.0f);
    EXPECT_EQ(abilities->GetEnergyRate(), 5.0f);
    g.Run(1.0f);
    EXPECT_NEAR(AbilityManager::GetEnergy(), 105.0f, 0.1f);
    // With the static instance cleared, the static calls must still be usable: the gain is dropped
    // and both getters answer 0.
    AbilityManager::instance = nullptr;
    AbilityManager::GainEnergy(5);
    EXPECT_EQ(AbilityManager::GetEnergy(), 0.0f) << "no manager: ignored";
    EXPECT_EQ(AbilityManager::GetEnergyFull(), 0.0f);
}

// An empty text means the ability can be used. When several gates fail at once, the first in the
// order energy, cooldown, uses supplies the text, which the rows check by failing more than one
// together.
TEST_F(AbilityManagerTest, AvailabilityTextsInOrder) {
    struct Case {
        const char* label;
        float energy;
        bool costPerk;
        float currentCD;
        int maxUse, used;
        const char* expected;
    };
    // A maxUse of -1 or 0 both mean no limit: the last row has 9 uses behind it and is still
    // accepted. With a positive limit, used equal to maxUse is already too many.
    const Case cases[] = {
        {"9.9 energy for a cost of 10", 9.9f, false, 0.0f, -1, 0, "Insufficient Energy"},
        {"a cost perk of 0.1 makes the cost 9", 9.9f, true, 0.0f, -1, 0, ""},
        {"energy comes before cooldown", 0.0f, false, 2.0f, 1, 1, "Insufficient Energy"},
        {"cooldown comes before uses", 50.0f, false, 2.0f, 1, 1, "Ability is on cooldown"},
        {"uses spent", 50.0f, false, 0.0f, 2, 2, "Usage limit exceed"},
        {"unlimited uses", 50.0f, false, 0.0f, 0, 9, ""},
    };
    AddPerk(1, _PerkType::AbilitySpecific, [](Perk& p) {
        p.itemIDList = {0};
        p.abCost = 0.1f;
    });
    AddAbility(0);
    Level();
    Ability& a = abilities->abilityList[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Once bought, the perk stays for the later rows, so their cost is 9 as well. That does
        // not disturb them, because they use either 0 or 50 energy.
        if (c.costPerk && !PerkManager::IsPerkPurchased(1))
            PerkManager::PurchasePerk(1, false);
        abilities->energy = c.energy;
        a.currentCD = c.currentCD;
        a.maxUseCount = c.maxUse;
        a.usedCount = c.used;
        EXPECT_EQ(a.IsAvailable(), c.expected);
        EXPECT_EQ(AbilityManager::SelectAbility(0), c.expected);
        // A row that passes has asked for target selection. Leaving the mode and running two
        // frames keeps that request from carrying over into the next row.
        AbilityManager::ExitSelectingTargetMode();
        Step(2);
    }
    // The perk takes a share off the cost: 10 x (1 - 0.1) = 9.
    EXPECT_FLOAT_EQ(a.GetCost(), 9.0f);
}

TEST_F(AbilityManagerTest, UseLimitCountsDownAndRefusesTheThirdUse) {
    AddAbility(0, [](Ability& a) {
        // Without target selection, SelectAbility() itself uses the ability. No cooldown and a
        // cost of 1 against a full pool keep the two earlier gates open, so the use limit is what
        // refuses the third call.
        a.requireTargetSelection = false;
        a.maxUseCount = 2;
        a.cooldown = 0.0f;
        a.cost = 1;
    });
    Level();
    FullEnergy();
    Ability& a = abilities->abilityList[0];
    EXPECT_EQ(a.usedRemained, 2);
    EXPECT_EQ(AbilityManager::SelectAbility(0), "");
    Step();
    EXPECT_EQ(AbilityManager::SelectAbility(0), "");
    EXPECT_EQ(a.usedRemained, 0);
    Step();
    // The refused call must leave the counters alone: usedCount stays at 2 and usedRemained at 0,
    // not below it.
    EXPECT_EQ(AbilityManager::SelectAbility(0), "Usage limit exceed");
    EXPECT_EQ(a.usedCount, 2);
    EXPECT_EQ(a.usedRemained, 0);
}

TEST_F(AbilityManagerTest, MapWideAbilityHitsEveryCreepAndBuffsEveryTower) {
    AddAbility(0, [](Ability& a) {
        a.requireTargetSelection = false;
        // Equal minimum and maximum make the random draw exact, so the HP left can be compared
        // with 100 - 30 = 70.
        a.effect.damageMin = a.effect.damageMax = 30.0f;
        a.effect.duration = 4.0f;
        a.effect.damageBuff = 0.5f;
        a.effect.rangeBuff = 0.25f;
        a.effectDelay = 0.25f;
    });
    Level();
    Ground();
    // Far apart, one flying, all far beyond any area radius.
    UnitCreep* c1 = Creep({-400, 0.5f, 0});
    UnitCreep* c2 = Creep({300, 0.5f, 900});
    UnitCreep* flyer = Creep({0, 30, -500}, Kelvo::GetLayerCreepF());
    UnitTower* t1 = Tower({200, 0.5f, 0});
    UnitTower* t2 = Tower({-3, 0.5f, -700});
    FullEnergy();
    Recorded<Ability*> activated(Kelvo::onAbilityActivatedE);
    EXPECT_EQ(AbilityManager::SelectAbility(0), "");
    ASSERT_EQ(activated.values.size(), 1u) << "fires at once";
    // The default cost of 10 is taken on activation, before the delayed effect has touched a unit.
    EXPECT_FLOAT_EQ(AbilityManager::GetEnergy(), 90.0f);
    Step(10);
    EXPECT_EQ(c1->HP, 100.0f) << "the effect waits its delay";
    // The second ten frames bring the time to about 0.333 s, past the delay of 0.25 s.
    Step(10);
    for (UnitCreep* c : {c1, c2, flyer})
        EXPECT_FLOAT_EQ(c->HP, 70.0f);
    // Towers receive the buff half of the effect and none of the damage, hence their full HP
    // beside the raised multipliers.
    for (UnitTower* t : {t1, t2}) {
        EXPECT_FLOAT_EQ(t->dmgABMul, 0.5f);
        EXPECT_FLOAT_EQ(t->rangeABMul, 0.25f);
        EXPECT_EQ(t->HP, 100.0f);
    }
    // The boosts began at about 0.25 s and last 4 s, so they end near 4.25 s. This run reaches
    // about 4.33 s.
    g.Run(4.0f);
    EXPECT_EQ(t1->dmgABMul, 0.0f) << "boosts end with the duration";
}

TEST_F(AbilityManagerTest, AimedAreaAbilityHitsOnlyWhatIsInsideItsRadius) {
    AddAbility(0, [](Ability& a) {
        a.aoeRadius = 2.0f;
        a.effect.damageMin = 10.0f;
        a.effect.damageMax = 20.0f;
        a.effect.HPGainMin = a.effect.HPGainMax = 5.0f;
    });
    Level();
    Ground();
    // Measured from the click at (1.5, 1.5), this creep and the tower are each about 0.71 away,
    // well within the radius of 2, while the far creep is about 6.4 away.
    UnitCreep* near = Creep({2, 0.5f, 2});
    UnitCreep* far = Creep({-3, 0.5f, -3});
    UnitTower* tower = Tower({1, 0.5f, 1});
    // The tower starts wounded so that the gain of 5 has room to show: 50 + 5 = 55.
    tower->HP = 50.0f;
    FullEnergy();
    Recorded<bool> mode(Kelvo::onAbilitySelectingTargetE);
    ASSERT_EQ(AbilityManager::SelectAbility(0), "");
    EXPECT_FALSE(AbilityManager::IsSelectingTarget()) << "selection begins next frame";
    ClickAt({1.5f, 0, 1.5f});
    EXPECT_TRUE(AbilityManager::IsSelectingTarget()) << "still on during the releasing frame";
    EXPECT_FLOAT_EQ(AbilityManager::GetEnergy(), 90.0f);
    Step(20);
    EXPECT_FALSE(AbilityManager::IsSelectingTarget());
    // One aim produces exactly one switch on and one switch off, with no repeats while the pointer
    // moves.
    EXPECT_EQ(mode.values, (std::vector<bool>{true, false}));
    // The damage is drawn between 10 and 20, so the creep may end anywhere from 80 to 90 HP.
    EXPECT_GE(near->HP, 80.0f);
    EXPECT_LE(near->HP, 90.0f);
    EXPECT_EQ(far->HP, 100.0f);
    EXPECT_FLOAT_EQ(tower->HP, 55.0f);
    // The cooldown starts when the ability fires and has been running for the twenty frames since.
    // It is still above 9 s, so a new selection is refused although 90 energy would pay for it.
    EXPECT_GT(abilities->abilityList[0].currentCD, 9.0f);
    EXPECT_EQ(AbilityManager::SelectAbility(0), "Ability is on cooldown");
}

TEST_F(AbilityManagerTest, ReleaseWhereTheRayHitsNothingFiresAtTheMarkersLastPlace) {
    AddAbility(0, [](Ability& a) {
        a.aoeRadius = 1.5f;
        a.effectDelay = 0.0f;
        a.effect.damageMin = a.effect.damageMax = 25.0f;
    });
    Level();
    Ground();
    UnitCreep* creep = Creep({-2, 0.5f, 2});
    FullEnergy();
    std::vector<Vector3> markers;
    ASSERT_EQ(AbilityManager::SelectAbility(0), "");
    Vector3 s = Screen({-2, 0, 2});
    g.world.input.QueueMouseMove({s.x, s.y});
    // The first frame starts the selection; the rest let the marker reach the creep before the
    // pointer moves away.
    Step(3);
    // Off the ground: the ray misses, the marker stays over the creep.
    Vector3 off = Screen({9, 0, 0});
    g.world.input.QueueMouseMove({off.x, off.y});
    Step();
    g.world.input.QueueMouseButton(0, true);
    Step();
    g.world.input.QueueMouseButton(0, false);
    Step(3);
    // The pointer was over empty space at x = 9 when it was released, so losing 25 HP shows that
    // the marker's position was used as the centre.
    EXPECT_FLOAT_EQ(creep->HP, 75.0f);
}

TEST_F(AbilityManagerTest, SingleUnitAimTakesOnlyUnitsOfItsSide) {
    struct Case {
        const char* label;
        _TargetType type;
        bool aimAtCreep;
        bool fires;
    };
    const Case cases[] = {
        {"friendly released over a creep: the ray reaches the ground", _TargetType::Friendly, true, false},
        {"hostile released over a creep", _TargetType::Hostile, true, true},
        {"hostile released over a tower", _TargetType::Hostile, false, false},
        {"friendly released over a tower", _TargetType::Friendly, false, true},
        {"hybrid released over a creep", _TargetType::Hybrid, true, true},
    };
    int id = 0;
    for (const Case& c : cases) {
        // IDs follow the order of the rows, and the second loop counts through them again in the
        // same order. Giving each row its own ability keeps the cooldown of one that fired from
        // blocking the next.
        AddAbility(id++, [&c](Ability& a) {
            a.singleUnitTargeting = true;
            a.targetType = c.type;
            // A free ability passes the energy gate, so there is no need to fill the pool.
            a.cost = 0;
            a.effectDelay = 0.0f;
            a.effect.damageMin = a.effect.damageMax = 10.0f;
            a.effect.HPGainMin = a.effect.HPGainMax = 10.0f;
        });
    }
    Level();
    Ground();
    UnitCreep* creep = Creep({2, 0.5f, 0});
    UnitTower* tower = Tower({-2, 0.5f, 0});
    Recorded<std::string> messages(Kelvo::onGameMessageE);
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Starting at half HP leaves room for a gain as well as for damage. The messages are
        // cleared by hand because their recorder outlives the loop, while the activation recorder
        // is made anew for each row.
        creep->HP = tower->HP = 50.0f;
        messages.values.clear();
        Recorded<Ability*> activated(Kelvo::onAbilityActivatedE);
        ASSERT_EQ(AbilityManager::SelectAbility(id++), "");
        ClickAt(c.aimAtCreep ? Vector3(2, 0, 0) : Vector3(-2, 0, 0));
        Step(3);
        Unit* aimed = c.aimAtCreep ? static_cast<Unit*>(creep) : tower;
        Unit* other = c.aimAtCreep ? static_cast<Unit*>(tower) : creep;
        // The aimed unit ends at 50 - 10 + 10 = 50 when the ability fires, the same HP as after a
        // refusal. The activation count and the message are what tell the two outcomes apart.
        EXPECT_EQ(activated.values.size(), c.fires ? 1u : 0u);
        if (c.fires) {
            // The aimed unit takes both halves of the effect; nobody else takes anything.
            EXPECT_FLOAT_EQ(aimed->HP, 50.0f);
            EXPECT_TRUE(messages.values.empty());
        } else {
            EXPECT_EQ(aimed->HP, 50.0f);
            EXPECT_EQ(messages.values, (std::vector<std::string>{"Invalid target for ability"}));
        }
        EXPECT_EQ(other->HP, 50.0f);
        // A click on an invalid target also ends the selection; the player has to choose the
        // ability again.
        EXPECT_FALSE(AbilityManager::IsSelectingTarget());
    }
}

TEST_F(AbilityManagerTest, RightClickEscapeAndExitCancelWithoutCost) {
    AddAbility(0);
    Level();
    Ground();
    FullEnergy();
    Recorded<Ability*> activated(Kelvo::onAbilityActivatedE);
    // Three ways to leave the mode: the right button, the Escape key and a direct call. The input
    // ones queue their release too, so that no button or key stays down for the next round.
    const std::function<void()> cancels[] = {
        [&] {
            g.world.input.QueueMouseButton(1, true);
            Step();
            g.world.input.QueueMouseButton(1, false);
        },
        [&] {
            g.world.input.QueueKey(KeyCode::Escape, true);
            Step();
            g.world.input.QueueKey(KeyCode::Escape, false);
        },
        [&] { AbilityManager::ExitSelectingTargetMode(); },
    };
    for (const auto& cancel : cancels) {
        // Being accepted again on each round shows that a cancelled aim starts no cooldown.
        ASSERT_EQ(AbilityManager::SelectAbility(0), "");
        Step(3);
        EXPECT_TRUE(AbilityManager::IsSelectingTarget());
        cancel();
        Step(3);
        EXPECT_FALSE(AbilityManager::IsSelectingTarget());
        // A left click after the cancel must find no aim left to fire. A leftover selection would
        // show up below as an activation or as spent energy.
        g.world.input.QueueMouseButton(0, true);
        Step();
        g.world.input.QueueMouseButton(0, false);
        Step();
    }
    EXPECT_TRUE(activated.values.empty());
    EXPECT_EQ(AbilityManager::GetEnergy(), 100.0f);
}

TEST_F(AbilityManagerTest, TouchAimWaitsForANewTouchAndFiresWhenItEnds) {
    AddAbility(0, [](Ability& a) {
        a.effectDelay = 0.0f;
        a.effect.damageMin = a.effect.damageMax = 40.0f;
    });
    Level();
    Ground();
    UnitCreep* creep = Creep({1, 0.5f, 1});
    FullEnergy();
    // The finger that pressed the button is still down when the ability is chosen.
    g.world.input.QueueTouch(0, TouchPhase::Began, {10, 10});
    Step();
    ASSERT_EQ(AbilityManager::SelectAbility(0), "");
    // Lifting the finger that was already down must not count as a release of the aim. Only a
    // touch that begins after the selection may fire it.
    g.world.input.QueueTouch(0, TouchPhase::Ended, {10, 10});
    Step(3);
    Vector3 s = Screen({1, 0, 1});
    g.world.input.QueueTouch(0, TouchPhase::Began, {s.x, s.y});
    Step();
    // While the new finger stays down, the ability is being aimed and the creep keeps its HP.
    g.world.input.QueueTouch(0, TouchPhase::Moved, {s.x, s.y});
    Step(2);
    EXPECT_EQ(creep->HP, 100.0f);
    // The end of the touch fires at the place it aimed at: 100 - 40 = 60.
    g.world.input.QueueTouch(0, TouchPhase::Ended, {s.x, s.y});
    Step(3);
    EXPECT_FLOAT_EQ(creep->HP, 60.0f);
}

TEST_F(AbilityManagerTest, CooldownCountsDownAndReportsReady) {
    AddAbility(0, [](Ability& a) {
        a.requireTargetSelection = false;
        a.cooldown = 2.0f;
    });
    AddPerk(1, _PerkType::Ability, [](Perk& p) { p.abCooldown = 0.5f; });
    Level();
    // The perk takes a share off the cooldown: 2 x (1 - 0.5) = 1 s.
    PerkManager::PurchasePerk(1, false);
    FullEnergy();
    Recorded<Ability*> ready(Kelvo::onAbilityReadyE);
    ASSERT_EQ(AbilityManager::SelectAbility(0), "");
    EXPECT_FLOAT_EQ(AbilityManager::GetAbilityCurrentCD(0), 1.0f);
    g.Run(0.5f);
    EXPECT_NEAR(AbilityManager::GetAbilityCurrentCD(0), 0.5f, 0.02f);
    EXPECT_TRUE(ready.values.empty());
    // The total is now 1.1 s against a cooldown of 1 s, so the ready event has been raised once,
    // and it carries the manager's own ability instead of the database record.
    g.Run(0.6f);
    EXPECT_EQ(ready.values, (std::vector<Ability*>{&abilities->abilityList[0]}));
    EXPECT_EQ(AbilityManager::SelectAbility(0), "");
}

TEST_F(AbilityManagerTest, ListComesFromTheDatabaseAndPerkUnlocksAsCopies) {
    AddAbility(1, [](Ability& a) {
        a.effect.duration = 3.0f;
        a.effect.slow.slowMultiplier = 0.5f;
        a.effect.dot = Dot(9.0f, 1.0f, 2.0f);
    });
    AddAbility(2, [](Ability& a) { a.disableInAbilityManager = true; });
    AddAbility(3);
    AddAbility(4, [](Ability& a) { a.disableInAbilityManager = true; });
    AddPerk(7, _PerkType::NewAbility, [](Perk& p) { p.itemIDList = {4}; });
    // Saved progress is a count followed by one numbered key for each perk ID. Loading perk 7
    // unlocks ability 4 before the list is checked.
    ASSERT_FALSE(stores->preferences().SetInt("Kelvo_UnlockedPerkCount", 1).IsError());
    ASSERT_FALSE(stores->preferences().SetInt("Kelvo_UnlockedPerk_ID_0", 7).IsError());
    Level([](PerkManager& pm) { pm.enableLoad = true; }, [](AbilityManager& am) { am.unavailableIDList = {3}; });
    std::vector<int> ids;
    for (Ability* a : AbilityManager::GetAbilityList())
        ids.push_back(a->ID);
    // Ability 2 is disabled and 3 is on the unavailable list. Ability 4 is disabled too, but the
    // perk brings it in after the database entries; availableIDList does not mention it.
    EXPECT_EQ(ids, (std::vector<int>{1, 4}));
    EXPECT_EQ(abilities->availableIDList, (std::vector<int>{1}));
    Ability& copy = abilities->abilityList[0];
    // The effect's duration of 3 overwrites both the slow's duration and the 9 given to the dot,
    // in the copy alone.
    EXPECT_FLOAT_EQ(copy.effect.slow.duration, 3.0f) << "a copy's slow lasts as long as its effect";
    EXPECT_FLOAT_EQ(copy.effect.dot.duration, 3.0f);
    EXPECT_EQ(abilityDB[0].effect.dot.duration, 9.0f) << "the database record is untouched";
    EXPECT_EQ(AbilityManager::GetAbilityIndex(&copy), 0);
    // The lookup goes by the object and not by its ID: the database record shares ID 1 with the
    // listed copy and is still not found.
    EXPECT_EQ(AbilityManager::GetAbilityIndex(&abilityDB[0]), -1);

    Recorded<Ability*> added(Kelvo::onNewAbilityE);
    // This record is a different object from the listed copy, so the duplicate must have been
    // recognised by its ID. The next call adds ability 3 although unavailableIDList kept it out at
    // the start.
    AbilityManager::AddNewAbility(abilityDB[3]);
    EXPECT_TRUE(added.values.empty()) << "already listed";
    AbilityManager::AddNewAbility(abilityDB[2]);
    ASSERT_EQ(added.values.size(), 1u);
    EXPECT_EQ(AbilityManager::GetAbilityCount(), 3);
    EXPECT_EQ(AbilityManager::GetAbilityIndex(added.values[0]), 2);
    // GetAbilityList() and the events hand out pointers into this list, so its storage must not
    // move existing entries when it grows.
    EXPECT_EQ(&abilities->abilityList[0], &copy) << "earlier abilities stay where they are";
}

TEST_F(AbilityManagerTest, PerkBonusesScaleTheActiveEffectButNotTheSlowsBaseDuration) {
    AddAbility(5, [](Ability& a) {
        a.aoeRadius = 2.0f;
        a.effect.duration = 4.0f;
        a.effect.damageMin = 10.0f;
        a.effect.damageMax = 20.0f;
        a.effect.stunChance = 0.2f;
        a.effect.slow.slowMultiplier = 0.5f;
        a.effect.dot = Dot(0.0f, 1.0f, 3.0f);
    });
    AddPerk(1, _PerkType::AbilitySpecific, [](Perk& p) {
        p.itemIDList = {5};
        p.abAOERadius = 0.5f;
        p.effects.damageMin = 0.5f;
        p.effects.stunChance = 1.0f;
        p.effects.slow.slowMultiplier = 0.5f;
        p.effects.dot.value = 1.0f;
    });
    Level();
    PerkManager::PurchasePerk(1, false);
    const Ability& a = abilities->abilityList[0];
    // Bonuses are shares of the base value. Most raise it: stun chance becomes 0.2 x (1 + 1) = 0.4
    // and the dot 3 x 2 = 6. The slow multiplier is reduced instead, 0.5 x (1 - 0.5) = 0.25, which
    // makes the slow stronger.
    AbilityEffect e = a.GetActiveEffect();
    EXPECT_FLOAT_EQ(a.GetAOERadius(), 3.0f);
    EXPECT_FLOAT_EQ(e.duration, 4.0f);
    // The perk sets damageMin alone, yet that one bonus scales both ends of the range: 10 to 15
    // and 20 to 30.
    EXPECT_FLOAT_EQ(e.damageMin, 15.0f);
    EXPECT_FLOAT_EQ(e.damageMax, 30.0f);
    EXPECT_FLOAT_EQ(e.stunChance, 0.4f);
    EXPECT_FLOAT_EQ(e.slow.slowMultiplier, 0.25f);
    EXPECT_FLOAT_EQ(e.slow.duration, 4.0f);
    EXPECT_FLOAT_EQ(e.dot.value, 6.0f);
    EXPECT_FLOAT_EQ(e.dot.duration, 4.0f);
}

TEST_F(AbilityManagerTest, DescriptionListsEveryLineThatApplies) {
    struct Case {
        const char* label;
        std::function<void(Ability&)> author;
        const char* expected;
    };
    const Case cases[] = {
        {"aimed, everything",
         [](Ability& a) {
             a.effect.duration = 2.5f;
             a.effect.damageMin = 10.0f;
             a.effect.damageMax = 12.5f;
             a.effect.stunChance = 0.25f;
             a.effect.slow.slowMultiplier = 0.5f;
             // The text gives the total over the whole duration: 2.5 / 0.5 = 5 ticks of 3.3 make
             // 16.5, shown as 17.
             a.effect.dot = Dot(0.0f, 0.5f, 3.3f);
             a.effect.HPGainMin = 5.0f;
             a.effect.HPGainMax = 8.0f;
             a.effect.damageBuff = 0.2f;
             a.effect.rangeBuff = 0.15f;
             a.effect.cooldownBuff = 0.1f;
         },
         "Deals 10-12.5 to hostile target in range\n"
         "25% chance to stun hostile target for 2.5s\n"
         "Slows hostile target down for 2.5s\n"
         "Deals 17 to hostile target over 2.5s\n"
         "Restore 5-8 of friendly target HP\n"
         "Increase friendly target damage by 20%\n"
         "Increase friendly target range by 15%\n"
         "Decrease friendly target cooldown by 10%\n"},
        {"map-wide, everything",
         [](Ability& a) {
             a.requireTargetSelection = false;
             a.effect.duration = 3.0f;
             a.effect.damageMin = 1.0f;
             a.effect.damageMax = 2.0f;
             a.effect.stunChance = 0.07f;
             a.effect.slow.slowMultiplier = 0.5f;
             // Three ticks of 2 over 3 s give the 6 in the expected text.
             a.effect.dot = Dot(0.0f, 1.0f, 2.0f);
             a.effect.HPGainMin = 1.0f;
             a.effect.HPGainMax = 1.5f;
             a.effect.damageBuff = 0.3f;
             a.effect.rangeBuff = 0.4f;
             a.effect.cooldownBuff = 0.5f;
         },
         "Deals 1-2 to all hostile on the map\n"
         "7% chance to stun all hostile on the map for 3s\n"
         "Slows all hostile on the map down for 3s\n"
         "Deals 6 to all hostile on the map over 3s\n"
         "Restore 1-1.5 of all tower HP\n"
         "Increase all towers damage by 30%\n"
         "Increase all towers range by 40%\n"
         "Decrease all towers cooldown by 50%\n"},
        {"a stun alone: the copied duration does not make an empty slow count",
         [](Ability& a) {
             a.effect.duration = 2.0f;
             a.effect.stunChance = 0.5f;
         },
         "50% chance to stun hostile target for 2s\n"},
        {"buffs and stun need a duration",
         [](Ability& a) {
             a.effect.stunChance = 0.5f;
             a.effect.damageBuff = 0.2f;
             a.effect.slow.slowMultiplier = 0.0f;
         },
         ""},
        {"custom text",
         [](Ability& a) {
             // Custom text replaces the generated lines altogether, so the damage set below does
             // not appear.
             a.useCustomDesp = true;
             a.desp = "Calls down the sky";
             a.effect.damageMax = 5.0f;
         },
         "Calls down the sky"},
    };
    int id = 0;
    for (const Case& c : cases)
        AddAbility(id++, c.author);
    Level();
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(abilities->abilityList[static_cast<size_t>(id++)].GetDesp(), c.expected);
    }
}

TEST_F(AbilityManagerTest, MarkersAreCopiedUnderTheManagerAndSizedToTheArea) {
    SceneObject* marker = g.world.CreateObject("Marker");
    marker->AddComponent<AbilityIndicator>();
    AddAbility(0, [](Ability& a) { a.aoeRadius = 3.0f; });
    AddAbility(1, [](Ability& a) { a.singleUnitTargeting = true; });
    // The build manager's gridSize sets the marker size for abilities that aim at a single unit,
    // so it has to exist before the second aim.
    auto* build = g.world.CreateObject("BuildManager")->AddComponent<BuildManager>();
    build->gridSize = 2.5f;
    build->Init();
    Level({}, [marker](AbilityManager& am) { am.defaultIndicator = &marker->transform(); });
    Ground();
    FullEnergy();
    Transform* copy = abilities->defaultIndicator.Get();
    ASSERT_NE(copy, nullptr);
    // The manager works on its own copy, parented to itself and hidden until an aim begins; the
    // object handed in is left as a template.
    EXPECT_NE(copy, &marker->transform());
    EXPECT_EQ(copy->parent(), &abilities->transform());
    EXPECT_FALSE(copy->sceneObject().activeSelf());
    ASSERT_EQ(AbilityManager::SelectAbility(0), "");
    Vector3 s = Screen({1, 0, -1});
    g.world.input.QueueMouseMove({s.x, s.y});
    Step(3);
    EXPECT_TRUE(copy->sceneObject().activeSelf());
    // The scale is the diameter of the area: 2 x 3 = 6.
    EXPECT_FLOAT_EQ(copy->localScale().x, 6.0f);
    EXPECT_NEAR(copy->position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(copy->position().z, -1.0f, 1e-3f);
    AbilityManager::ExitSelectingTargetMode();
    Step(2);
    EXPECT_FALSE(copy->sceneObject().activeSelf());
    ASSERT_EQ(AbilityManager::SelectAbility(1), "");
    Step(2);
    // The same marker is resized for the next ability, from the area's diameter to one grid cell.
    EXPECT_FLOAT_EQ(copy->localScale().x, 2.5f);
}

} // namespace
} // namespace vh
