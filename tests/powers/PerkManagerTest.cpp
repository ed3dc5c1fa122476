// Perk tree: gates and their texts, purchases of every kind, prerequisites, modifiers, saved progress.
#include "powers/PerkManager.h"

#include "PowersFixture.h"
#include "building/BuildManager.h"
#include "core/RunState.h"
#include "units/UnitTower.h"
#include "waves/SpawnManager.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::PowersFixture;
using test::Recorded;

using PerkManagerTest = PowersFixture;

// One row of the gate table. The author function fills in a fresh perk, and expected is the exact
// text of IsPerkAvailable(), empty when no gate holds the perk back.
struct GateCase {
    const char* label;
    std::function<void(Perk&)> author;
    int waveID; // what the spawn manager reports; -2 leaves the hook unset
    const char* expected;
};

TEST_F(PerkManagerTest, GatesAreTestedInOrderAndNameTheFirstThatFails) {
    // Wave IDs count from 0 while minWave counts from 1: with ID 1 the second wave is running and
    // wave 3 is still locked, and with ID 2 the gate opens. An unknown prerequisite has no name to
    // show, so its text ends after the colon.
    const GateCase cases[] = {
        {"level above this one", [](Perk& p) { p.minLevel = 5; }, -2, "Unlocked at level 5"},
        {"level gate comes before the wave gate",
         [](Perk& p) {
             p.minLevel = 4;
             p.minWave = 9;
         },
         -2, "Unlocked at level 4"},
        {"wave 3 before the first wave", [](Perk& p) { p.minWave = 3; }, -2, "Unlocked at Wave 3"},
        {"wave 3 during the second wave", [](Perk& p) { p.minWave = 3; }, 1, "Unlocked at Wave 3"},
        {"wave 3 during the third wave", [](Perk& p) { p.minWave = 3; }, 2, ""},
        {"wave 1 before the first wave counts as wave 1", [](Perk& p) { p.minWave = 1; }, -1, ""},
        {"perk points", [](Perk& p) { p.minPerkPoint = 1; }, -2, "Insufficient perk point"},
        {"an unknown prerequisite still blocks", [](Perk& p) { p.prereq = {99}; }, -2, "Require: "},
        {"this level", [](Perk& p) { p.minLevel = 3; }, -2, ""},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row needs a clean start. A manager left in the static instance would make the new
        // one a duplicate, and a hook left from an earlier row would report a wave to rows that
        // want none.
        PerkManager::instance = nullptr;
        PowerHooks::Reset();
        SceneObject* spawner = nullptr;
        if (c.waveID != -2) {
            spawner = g.world.CreateObject("spawner", nullptr, Creation::Dormant);
            // The wave is set while the object is dormant, so it is already there when the spawner
            // wakes.
            spawner->AddComponent<SpawnManager>()->currentWaveID = c.waveID;
            g.world.Wake(*spawner);
        }
        Perk p;
        p.ID = 1;
        c.author(p);
        // A bare manager: the gates read only the level, the wave and the perk points.
        SceneObject* o = g.world.CreateObject("pm");
        PerkManager* pm = o->AddComponent<PerkManager>();
        g.run().dbInit = true;
        // The database list points at a perk on this iteration's stack. It has to be cleared at
        // the end of the row, before the perk goes out of scope.
        g.run().perkDBList = {&p};
        SceneObject* gc = g.world.CreateObject("gc", nullptr, Creation::Dormant);
        // The level for every row is 3, set before waking. A minLevel of 3 therefore passes, while
        // 4 and 5 are refused.
        gc->AddComponent<GameControl>()->levelID = 3;
        g.world.Wake(*gc);
        EXPECT_EQ(PerkManager::instance, pm);
        EXPECT_EQ(PerkManager::IsPerkAvailable(1), c.expected);
        g.world.Destroy(o);
        g.world.Destroy(gc);
        if (spawner) {
            // Gone before it ever starts spawning.
            spawner->SetActive(false);
            g.world.Destroy(spawner);
        }
        g.world.StepFrame(1.0 / 60.0);
        g.run().perkDBList.clear();
    }
}

TEST_F(PerkManagerTest, UnknownIDsNameTheIDWhenAskedForAvailability) {
    AddPerk(1, _PerkType::LifeRegen);
    Level();
    // The two calls word the same failure differently: IsPerkAvailable() adds spaces and the ID,
    // PurchasePerk() does not. Comparisons with these texts have to match exactly.
    EXPECT_EQ(PerkManager::IsPerkAvailable(42), "PerkID doesnt correspond to any perk in the list   42");
    EXPECT_EQ(PerkManager::PurchasePerk(42, true), "PerkID doesnt correspond to any perk in the list");
    EXPECT_FALSE(PerkManager::IsPerkPurchased(42));
    EXPECT_EQ(PerkManager::GetPerkPoint(), 0);
}

TEST_F(PerkManagerTest, PrerequisitesNameOnlyThoseStillUnmet) {
    AddPerk(10, _PerkType::LifeRegen, [](Perk& p) { p.name = "Armour"; });
    AddPerk(11, _PerkType::LifeRegen, [](Perk& p) { p.name = "Optics"; });
    AddPerk(12, _PerkType::LifeRegen, [](Perk& p) { p.prereq = {10, 11}; });
    Level();
    // Unmet prerequisites are listed by name, in the order of prereq, separated by commas.
    EXPECT_EQ(PerkManager::IsPerkAvailable(12), "Require: Armour, Optics");
    EXPECT_EQ(PerkManager::PurchasePerk(10, true), "");
    EXPECT_EQ(PerkManager::IsPerkAvailable(12), "Require: Optics");
    EXPECT_EQ(PerkManager::PurchasePerk(11, true), "");
    EXPECT_EQ(PerkManager::IsPerkAvailable(12), "");
    // Buying a perk strikes its ID off the lists of perks that wait for it, so the manager's own
    // perk ends with an empty list.
    EXPECT_TRUE(PerkManager::GetPerk(12)->prereq.empty());
    // The database record keeps its requirements for the next level.
    EXPECT_EQ(perkDB[2].prereq, (std::vector<int>{10, 11}));
}

TEST_F(PerkManagerTest, PurchaseChargesOnceAndRefusesShortagesAndRepeats) {
    AddPerk(1, _PerkType::LifeRegen, [](Perk& p) {
        p.cost = {30, 4};
        p.value = 0.5f;
    });
    // The first resource costs nothing and the second asks for 11 of the 10 at hand, so the
    // message names the second one.
    AddPerk(2, _PerkType::LifeRegen, [](Perk& p) { p.cost = {0, 11}; });
    Level();
    Recorded<Perk*> bought(Kelvo::onPerkPurchasedE);
    EXPECT_EQ(PerkManager::PurchasePerk(2, true), "Insufficient Crystal");
    // A refused purchase has no side effects: resources, perk points and the event all stay
    // untouched.
    EXPECT_EQ(Resources(), (std::vector<int>{100, 10}));
    EXPECT_EQ(PerkManager::GetPerkPoint(), 0);
    EXPECT_TRUE(bought.values.empty());

    EXPECT_EQ(PerkManager::PurchasePerk(1, true), "");
    // Passing true charges the cost: 100 - 30 = 70 and 10 - 4 = 6.
    EXPECT_EQ(Resources(), (std::vector<int>{70, 6}));
    EXPECT_TRUE(PerkManager::IsPerkPurchased(1));
    EXPECT_FLOAT_EQ(PerkManager::GetLifeRegenModifier(), 0.5f);
    ASSERT_EQ(bought.values.size(), 1u);
    EXPECT_EQ(bought.values[0], PerkManager::GetPerk(1));

    // The repeat is turned down before payment. Resources stay at 70 and 6, the modifier is not
    // added a second time, and the one point comes from the first purchase.
    EXPECT_EQ(PerkManager::PurchasePerk(1, true), "Purchased");
    EXPECT_EQ(Resources(), (std::vector<int>{70, 6}));
    EXPECT_EQ(PerkManager::GetPerkPoint(), 1);
    EXPECT_FLOAT_EQ(PerkManager::GetLifeRegenModifier(), 0.5f);
}

TEST_F(PerkManagerTest, RepeatablePerkBoughtTwiceCountsTwiceAndAppliesTwice) {
    AddPerk(1, _PerkType::Tower, [](Perk& p) {
        p.repeatable = true;
        p.cost = {10, 0};
        p.stats.damageMin = 0.1f;
    });
    Level();
    int raised = 0;
    EventToken t = Kelvo::onPerkPointE.Subscribe([&] { ++raised; });
    EXPECT_EQ(PerkManager::PurchasePerk(1, true), "");
    EXPECT_EQ(PerkManager::PurchasePerk(1, true), "");
    Perk* p = PerkManager::GetPerk(1);
    // A repeatable perk is never marked as purchased, since that mark would block the next
    // purchase; the count records how often it was bought. Each purchase gives a point and raises
    // its event.
    EXPECT_EQ(p->purchasedCount, 2);
    EXPECT_FALSE(p->purchased);
    EXPECT_EQ(PerkManager::GetPerkPoint(), 2);
    EXPECT_EQ(raised, 2);
    // The bonus is applied again each time, 0.1 + 0.1 = 0.2, and 10 is paid twice, leaving 80. The
    // ID is nevertheless listed once.
    EXPECT_FLOAT_EQ(PerkManager::GetTowerDamage(0), 0.2f);
    EXPECT_EQ(Resources(), (std::vector<int>{80, 10}));
    EXPECT_EQ(perks->purchasedIDList, (std::vector<int>{1}));
}

TEST_F(PerkManagerTest, TowerSpecificPerkMakesOneModifierPerTower) {
    AddPerk(1, _PerkType::Tower, [](Perk& p) { p.stats.range = 0.1f; });
    AddPerk(2, _PerkType::TowerSpecific, [](Perk& p) {
        p.itemIDList = {3, 5};
        p.stats.range = 0.25f;
        p.HP = 0.5f;
    });
    Level();
    ASSERT_EQ(PerkManager::PurchasePerk(1, false), "");
    ASSERT_EQ(PerkManager::PurchasePerk(2, false), "");
    // One specific perk with two item IDs yields two entries, in the order of its list. The perk
    // for all towers adds none here.
    ASSERT_EQ(perks->towerModifierList.size(), 2u);
    EXPECT_EQ(perks->towerModifierList[0].prefabID, 3);
    EXPECT_EQ(perks->towerModifierList[1].prefabID, 5);
    // A tower's bonus is the general part plus its own: 0.1 + 0.25 = 0.35 for towers 3 and 5.
    // Tower 7 has no entry and gets just the general 0.1.
    EXPECT_FLOAT_EQ(PerkManager::GetTowerRange(3), 0.35f);
    EXPECT_FLOAT_EQ(PerkManager::GetTowerRange(5), 0.35f);
    EXPECT_FLOAT_EQ(PerkManager::GetTowerRange(7), 0.1f);
    EXPECT_FLOAT_EQ(PerkManager::GetTowerHP(5), 0.5f);
    EXPECT_FLOAT_EQ(PerkManager::GetTowerHP(7), 0.0f);
}

TEST_F(PerkManagerTest, TowerDodgeIsAlwaysZero) {
    AddPerk(1, _PerkType::Tower, [](Perk& p) {
        p.stats.hit = 0.3f;
        p.stats.crit.chance = 0.2f;
        p.HP = 1.0f;
    });
    AddPerk(2, _PerkType::TowerSpecific, [](Perk& p) {
        p.itemIDList = {4};
        p.stats.hit = 0.5f;
    });
    Level();
    EXPECT_EQ(PerkManager::GetTowerDodge(4), 0.0f);
    PerkManager::PurchasePerk(1, false);
    PerkManager::PurchasePerk(2, false);
    // The hit bonuses show that both perks took effect, 0.3 + 0.5 = 0.8, so a dodge of 0 is not
    // simply the result of nothing having been bought. The IDs below cover listed and unlisted
    // towers.
    EXPECT_FLOAT_EQ(PerkManager::GetTowerHit(4), 0.8f);
    for (int id : {-1, 0, 4, 100})
        EXPECT_EQ(PerkManager::GetTowerDodge(id), 0.0f) << id;
}

TEST_F(PerkManagerTest, EachKindOfPerkAddsToItsOwnGetter) {
    // A row names a perk type, the getter it should feed and the value expected there after the
    // purchase.
    struct Case {
        _PerkType type;
        std::function<float()> read;
        float expected;
    };
    const Case cases[] = {
        {_PerkType::LifeCap, [] { return float(PerkManager::GetLifeCapModifier()); }, 2.0f},
        {_PerkType::LifeRegen, [] { return PerkManager::GetLifeRegenModifier(); }, 2.5f},
        {_PerkType::LifeWaveClearedBonus, [] { return float(PerkManager::GetLifeWaveClearedModifier()); }, 2.0f},
        {_PerkType::RscRegen, [] { return PerkManager::GetRscRegen()[1]; }, 0.75f},
        {_PerkType::RscGain, [] { return PerkManager::GetRscGain()[1]; }, 0.75f},
        {_PerkType::RscCreepKilledGain, [] { return PerkManager::GetRscCreepKilled()[1]; }, 0.75f},
        {_PerkType::RscWaveClearedGain, [] { return PerkManager::GetRscWaveCleared()[1]; }, 0.75f},
        {_PerkType::RscResourceTowerGain, [] { return PerkManager::GetRscTowerGain()[1]; }, 0.75f},
        {_PerkType::EnergyRegen, [] { return PerkManager::GetEnergyRegenModifier(); }, 2.5f},
        {_PerkType::EnergyIncreaseCap, [] { return PerkManager::GetEnergyCapModifier(); }, 2.5f},
        {_PerkType::EnergyCreepKilledBonus, [] { return PerkManager::GetEnergyCreepKilledModifier(); }, 2.5f},
        {_PerkType::EnergyWaveClearedBonus, [] { return PerkManager::GetEnergyWaveClearedModifier(); }, 2.5f},
    };
    int id = 0;
    for (const Case& c : cases) {
        // Every perk carries both a single value and a resource list, and its type decides which
        // one counts. The life cap and the wave bonus are whole numbers, so 2.5 becomes 2; the
        // resource rows read the second entry, 0.75.
        AddPerk(id++, c.type, [](Perk& p) {
            p.value = 2.5f;
            p.valueRscList = {0.5f, 0.75f};
        });
    }
    Level();
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Purchases pile up as the loop goes on. A zero here therefore also shows that no perk
        // bought in an earlier row has fed this getter.
        EXPECT_EQ(c.read(), 0.0f);
        EXPECT_EQ(PerkManager::PurchasePerk(id++, false), "");
        EXPECT_FLOAT_EQ(c.read(), c.expected);
    }
}

TEST_F(PerkManagerTest, OneOffGainsOfLifeAndResources) {
    AddPerk(1, _PerkType::GainLife, [](Perk& p) {
        p.value = 3.0f;
        p.valueAlt = 3.9f;
    });
    AddPerk(2, _PerkType::GainRsc, [](Perk& p) { p.valueRscList = {5.9f, 2.2f}; });
    AddPerk(3, _PerkType::LifeCap, [](Perk& p) { p.value = 4.7f; });
    Level([](PerkManager&) {}, {}, false);
    // Life starts well under its cap of 20, so capping cannot hide the size of the gain: 5 + 3 =
    // 8.
    control->playerLife = 5;
    control->playerLifeCap = 20;
    control->capLife = true;
    PerkManager::PurchasePerk(1, false);
    EXPECT_EQ(GameControl::GetPlayerLife(), 8) << "a draw in [3, 3.9] cut to 3";
    PerkManager::PurchasePerk(2, false);
    // Fractions are dropped for each resource: 5.9 adds 5 to 100, and 2.2 adds 2 to 10.
    EXPECT_EQ(Resources(), (std::vector<int>{105, 12}));
    PerkManager::PurchasePerk(3, false);
    // The cap perk drops its fraction as well: 20 + 4 = 24.
    EXPECT_EQ(GameControl::GetPlayerLifeCap(), 24);
}

TEST_F(PerkManagerTest, InitFitsEveryPerkToTheResourceCountAndSkipsUnavailableIDs) {
    AddPerk(1, _PerkType::RscGain, [](Perk& p) {
        p.cost = {5};
        p.valueRscList = {0.1f, 0.2f, 0.3f};
    });
    AddPerk(2, _PerkType::RscGain);
    // Perk 2 is left out of the manager's list entirely, so GetPerk() answers null for it and
    // callers have to expect that.
    Level([](PerkManager& pm) { pm.unavailableIDList = {2}; });
    ASSERT_EQ(perks->perkList.size(), 1u);
    EXPECT_EQ(perks->availableIDList, (std::vector<int>{1}));
    // The level has two resources. The short cost is filled up with 0 and the overlong value list
    // loses its third entry, so both can be indexed by resource without a length check.
    EXPECT_EQ(perks->perkList[0].cost, (std::vector<int>{5, 0}));
    EXPECT_EQ(perks->perkList[0].valueRscList, (std::vector<float>{0.1f, 0.2f}));
    // The getter has one zero per resource even before a purchase, not an empty list.
    EXPECT_EQ(PerkManager::GetRscGain(), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(PerkManager::GetPerk(2), nullptr);
}

TEST_F(PerkManagerTest, AbilityPerkDurationLengthensOnlyTheSlowAndTheDot) {
    AddPerk(1, _PerkType::Ability, [](Perk& p) {
        p.abCost = 0.1f;
        p.effects.duration = 2.0f;
        p.effects.damageMin = 0.3f;
        p.effects.slow.slowMultiplier = 0.2f;
        p.effects.dot.value = 0.5f;
    });
    AddPerk(2, _PerkType::AbilitySpecific, [](Perk& p) {
        p.itemIDList = {7};
        p.abCooldown = 0.25f;
        p.effects.HPGainMin = 0.4f;
    });
    Level();
    PerkManager::PurchasePerk(1, false);
    PerkManager::PurchasePerk(2, false);
    // The general perk reaches ability 7 as well as 8, while the specific one shows for 7 alone.
    EXPECT_FLOAT_EQ(PerkManager::GetAbilityCost(7), 0.1f);
    EXPECT_FLOAT_EQ(PerkManager::GetAbilityCooldown(7), 0.25f);
    EXPECT_FLOAT_EQ(PerkManager::GetAbilityCooldown(8), 0.0f);
    EXPECT_FLOAT_EQ(PerkManager::GetAbilityDamage(8), 0.3f);
    EXPECT_FLOAT_EQ(PerkManager::GetAbilityHPGain(7), 0.4f);
    // The duration bonus does not appear in its own getter. It comes out as the duration of the
    // slow and dot modifiers below.
    EXPECT_EQ(PerkManager::GetAbilityDuration(7), 0.0f);
    Slow s = PerkManager::GetAbilitySlowMultiplier(7);
    EXPECT_FLOAT_EQ(s.duration, 2.0f);
    EXPECT_FLOAT_EQ(s.slowMultiplier, 0.2f);
    Dot d = PerkManager::GetAbilityDotMultiplier(7);
    EXPECT_FLOAT_EQ(d.duration, 2.0f);
    EXPECT_FLOAT_EQ(d.value, 0.5f);
    // Slow takes the multiplier first and the duration second, unlike Dot, which starts with the
    // duration. The bonus lowers the multiplier, 0.5 x (1 - 0.2) = 0.4, and lengthens the
    // duration, 3 x (1 + 2) = 9.
    Slow modified = PerkManager::ModifySlowWithPerkBonus(Slow(0.5f, 3.0f), 7, 2);
    EXPECT_FLOAT_EQ(modified.slowMultiplier, 0.4f);
    EXPECT_FLOAT_EQ(modified.duration, 9.0f);
}

TEST_F(PerkManagerTest, UnlockPerksHandTheRecordOnAndListIt) {
    // The build manager announces each tower that becomes buildable during the level.
    Recorded<UnitTower*> buildable(Kelvo::onNewBuildableTowerE);
    SceneObject* towerObj = g.world.CreateObject("towerTemplate");
    UnitTower* tower = towerObj->AddComponent<UnitTower>();
    // The perk finds its tower by this prefabID in the run's tower database, so the two numbers
    // have to agree.
    tower->prefabID = 6;
    g.run().towerDBList = {tower};
    AddAbility(4, [](Ability& a) { a.disableInAbilityManager = true; });
    AddPerk(1, _PerkType::NewTower, [](Perk& p) { p.itemIDList = {6}; });
    AddPerk(2, _PerkType::NewAbility, [](Perk& p) { p.itemIDList = {4}; });
    AddPerk(3, _PerkType::NewFPSWeapon);
    Level();
    auto* build = g.world.CreateObject("BuildManager")->AddComponent<BuildManager>();
    // The tower is kept out of the buildable set at first. Otherwise the purchase would have
    // nothing new to announce.
    build->unavailableTowerIDList = {6};
    build->Init();
    Recorded<Ability*> added(Kelvo::onNewAbilityE);
    // The ability is in the database but disabled, so the list is empty until its perk is bought.
    EXPECT_EQ(AbilityManager::GetAbilityCount(), 0);
    EXPECT_EQ(PerkManager::PurchasePerk(1, false), "");
    EXPECT_EQ(buildable.values, (std::vector<UnitTower*>{tower}));
    EXPECT_EQ(PerkManager::GetUnlockedTowerList(), (std::vector<UnitTower*>{tower}));
    EXPECT_EQ(PerkManager::PurchasePerk(2, false), "");
    ASSERT_EQ(AbilityManager::GetAbilityCount(), 1);
    EXPECT_EQ(AbilityManager::GetAbilityList()[0]->ID, 4);
    // The event and the ability list hold the manager's own object, whereas the list of unlocked
    // abilities points to the database record.
    EXPECT_EQ(added.values, AbilityManager::GetAbilityList());
    EXPECT_EQ(PerkManager::GetUnlockedAbilityList(), (std::vector<Ability*>{&abilityDB[0]}));
    // No item and no weapon database: the purchase still counts, nothing is unlocked.
    EXPECT_EQ(PerkManager::PurchasePerk(3, false), "");
    EXPECT_TRUE(PerkManager::GetUnlockedWeaponList().empty());
    EXPECT_EQ(PerkManager::GetPerkPoint(), 3);
}

TEST_F(PerkManagerTest, SavedPurchasesComeBackFreeAndUnknownOnesAreKept) {
    PreferenceStore& prefs = stores->preferences();
    // Perk 2 exists in this level and 9 does not, so the save holds one ID that can be restored
    // and one that cannot.
    ASSERT_FALSE(prefs.SetInt("Kelvo_UnlockedPerkCount", 2).IsError());
    ASSERT_FALSE(prefs.SetInt("Kelvo_UnlockedPerk_ID_0", 2).IsError());
    ASSERT_FALSE(prefs.SetInt("Kelvo_UnlockedPerk_ID_1", 9).IsError());
    AddPerk(2, _PerkType::Tower, [](Perk& p) {
        p.cost = {50, 5};
        p.stats.damageMin = 0.2f;
    });
    AddPerk(3, _PerkType::LifeRegen, [](Perk& p) { p.cost = {10, 0}; });
    Level([](PerkManager& pm) {
        pm.enableLoad = true;
        pm.enableSave = true;
    });
    EXPECT_TRUE(PerkManager::IsPerkPurchased(2));
    EXPECT_FLOAT_EQ(PerkManager::GetTowerDamage(1), 0.2f);
    // The restored perk is in force, yet its cost of 50 and 5 has not been taken from the starting
    // resources.
    EXPECT_EQ(Resources(), (std::vector<int>{100, 10}));
    // The unknown ID stays in the purchased list so that the next save does not lose it, but it
    // earns no perk point.
    EXPECT_EQ(perks->purchasedIDList, (std::vector<int>{2, 9}));
    EXPECT_EQ(PerkManager::GetPerkPoint(), 1);

    EXPECT_EQ(PerkManager::PurchasePerk(3, true), "");
    // A purchase writes the progress back at once: the two IDs loaded earlier keep their places
    // and the new one follows in the next slot.
    EXPECT_EQ(prefs.GetInt("Kelvo_UnlockedPerkCount"), 3);
    EXPECT_EQ(prefs.GetInt("Kelvo_UnlockedPerk_ID_0"), 2);
    EXPECT_EQ(prefs.GetInt("Kelvo_UnlockedPerk_ID_1"), 9);
    EXPECT_EQ(prefs.GetInt("Kelvo_UnlockedPerk_ID_2"), 3);

    PerkManager::ClearProgress();
    // Clearing has to remove the numbered keys as well as the count, including the one for the
    // unknown ID.
    for (const char* key :
         {"Kelvo_UnlockedPerkCount", "Kelvo_UnlockedPerk_ID_0", "Kelvo_UnlockedPerk_ID_1", "Kelvo_UnlockedPerk_ID_2"})
        EXPECT_FALSE(prefs.HasKey(key)) << key;
}

TEST_F(PerkManagerTest, NothingIsSavedOrLoadedUnlessEnabled) {
    PreferenceStore& prefs = stores->preferences();
    ASSERT_FALSE(prefs.SetInt("Kelvo_UnlockedPerkCount", 1).IsError());
    ASSERT_FALSE(prefs.SetInt("Kelvo_UnlockedPerk_ID_0", 1).IsError());
    AddPerk(1, _PerkType::LifeRegen);
    AddPerk(2, _PerkType::LifeRegen);
    // Neither enableLoad nor enableSave is set here, so the stored perk is not restored and the
    // later purchase leaves the stored count and ID as they were.
    Level();
    EXPECT_FALSE(PerkManager::IsPerkPurchased(1));
    PerkManager::PurchasePerk(2, false);
    EXPECT_EQ(prefs.GetInt("Kelvo_UnlockedPerkCount"), 1);
    EXPECT_EQ(prefs.GetInt("Kelvo_UnlockedPerk_ID_0"), 1);
}

TEST_F(PerkManagerTest, WithoutAManagerEveryGetterIsNeutral) {
    // Level() is not called, so no manager exists. The getters must answer with values that change
    // nothing when callers apply them: 0 for shares, an empty list for collections.
    EXPECT_FALSE(PerkManager::IsOn());
    EXPECT_EQ(PerkManager::GetPerkPoint(), 0);
    EXPECT_TRUE(PerkManager::GetPerkList().empty());
    EXPECT_EQ(PerkManager::PurchasePerk(1, true), "PerkID doesnt correspond to any perk in the list");
    EXPECT_EQ(PerkManager::GetTowerDamage(1), 0.0f);
    EXPECT_EQ(PerkManager::GetFPSWeaponCD(1), 0.0f);
    EXPECT_EQ(PerkManager::GetAbilityCost(1), 0.0f);
    EXPECT_EQ(PerkManager::GetAbilitySlowMultiplier(1).slowMultiplier, 0.0f);
    EXPECT_TRUE(PerkManager::GetRscGain().empty());
    EXPECT_TRUE(PerkManager::GetUnlockedAbilityList().empty());
    // With no bonus to apply, the dot comes back with the duration and value it was given.
    Dot d = PerkManager::ModifyDotWithPerkBonus(Dot(2.0f, 0.5f, 3.0f), 1, 2);
    EXPECT_EQ(d.duration, 2.0f);
    EXPECT_EQ(d.value, 3.0f);
}

TEST_F(PerkManagerTest, ASecondManagerRemovesItself) {
    AddPerk(1, _PerkType::LifeRegen);
    Level();
    SceneObject* other = g.world.CreateObject("second", nullptr, Creation::Dormant);
    PerkManager* second = other->AddComponent<PerkManager>();
    g.world.Wake(*other);
    // Init() is called on the surplus manager too, and must not let it take over the instance. The
    // frame after it gives the removal time to happen before the managers are counted.
    second->Init();
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_EQ(PerkManager::instance, perks);
    EXPECT_TRUE(g.world.FindObjectsOfType<PerkManager>().size() == 1u);
}

} // namespace
} // namespace vh
