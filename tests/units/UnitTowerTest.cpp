// Towers (the content has two resources): build and upgrade prices, refunds, upgrade chains, sale timing, mines and the
// stats text.
#include "units/UnitTower.h"

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "platform/Log.h"
#include "platform/physics/SphereCollider.h"
#include "powers/PerkManager.h"
#include "support/UnitFixture.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Exercises a tower's life from placing through upgrading to selling or destruction, then mines,
// area towers and the stats text. TowerFixture supplies a level with two resources of 1000 each,
// and Placed builds a tower from a list of stat levels without charging for it, so a change in the
// resources comes from the call under test. Costs are read from the stat levels or the next tower,
// while the tower's value accumulates what was put into it and is the basis of the refund.
// Construction, sale and attacks need simulated time, so those tests alternate Run with checks.
UnitStat Level(std::vector<int> cost, float build = 1.0f, float unbuild = 1.0f) {
    UnitStat s;
    s.cost = std::move(cost);
    s.buildDuration = build;
    s.unBuildDuration = unbuild;
    return s;
}

// Adds a game control, a resource manager and optionally a perk manager to the unit fixture. The
// raw pointers refer to components owned by objects in the test world; perks stays null until
// WithPerks is called.
struct TowerFixture : test::UnitFixture {
    ResourceManager* rm = nullptr;
    GameControl* gc = nullptr;
    PerkManager* perks = nullptr;

    void SetUp() override {
        test::UnitFixture::SetUp();
        // The object is created dormant so that the starting values are in place before the
        // components wake.
        SceneObject* o = g.world.CreateObject("level", nullptr, Creation::Dormant);
        gc = o->AddComponent<GameControl>();
        rm = o->AddComponent<ResourceManager>();
        rm->startingValueList = {1000, 1000};
        g.world.Wake(*o);
    }
    // Creates the perk manager with global reductions for build and upgrade prices, given as
    // fractions: 0.5 takes off half. Call it before reading a price that should be reduced.
    void WithPerks(float build, float upgrade) {
        SceneObject* o = g.world.CreateObject("perks", nullptr, Creation::Dormant);
        perks = o->AddComponent<PerkManager>();
        g.world.Wake(*o);
        // Init starts the modifiers from zero; purchases add to them afterwards.
        perks->Init();
        // Set after Init, because Init would reset the modifiers to zero.
        perks->globalTowerModifier.buildCost = build;
        perks->globalTowerModifier.upgradeCost = upgrade;
    }
    // Snapshot of the current resource amounts in list order, so a test can compare both resources
    // at once.
    std::vector<int> Values() {
        std::vector<int> v;
        for (const Rsc& r : ResourceManager::GetResourceList())
            v.push_back(r.value);
        return v;
    }
    // Creates a tower with the given stat levels and initializes it as instance 1. The list must
    // not be empty, because its first entry is also passed to Tower. The author callback runs
    // after the levels are assigned and may therefore change them.
    UnitTower* Placed(std::vector<UnitStat> levels, const std::function<void(UnitTower&)>& author = {}) {
        UnitTower* t = Tower(levels.front(), [&](UnitTower& u) {
            u.stats = levels;
            if (author)
                author(u);
        });
        t->InitTower(1);
        return t;
    }
};

TEST_F(TowerFixture, CreationPutsTheTowerOnItsLayerWithAStatLevel) {
    // The levels are cleared on purpose, so the single level found below was supplied by the tower
    // itself.
    UnitTower* t = Make<UnitTower>("bare", UnitStat{}, [](UnitTower& u) { u.stats.clear(); });
    EXPECT_TRUE(t->isTower);
    EXPECT_EQ(t->sceneObject().layer, Kelvo::GetLayerTower());
    EXPECT_EQ(t->stats.size(), 1u);
}

TEST_F(TowerFixture, InitSizesCostListsAndTagsEffectsWithTheInstance) {
    UnitTower* t = Placed({Level({5}), Level({1, 2, 3, 4})});
    // Placed has already initialized the tower as instance 1. The second call must replace that id
    // in the effects and leave the value at the first level's cost, {5, 0}, without adding it
    // twice.
    t->InitTower(7);
    for (const UnitStat& s : t->stats) {
        EXPECT_EQ(s.cost.size(), 2u);
        EXPECT_EQ(s.rscGain.size(), 2u);
        EXPECT_EQ(s.slow.effectID, 7);
    }
    // Cost lists are fitted to the two resources: the four entries lose the last two, and the
    // single entry 5 is padded with 0.
    EXPECT_EQ(t->stats[1].cost, (std::vector<int>{1, 2}));
    EXPECT_EQ(t->value, (std::vector<int>{5, 0}));
}

struct RoundCase {
    int cost;
    int expected;
};

TEST_F(TowerFixture, UpgradeCostWithHalfReductionRoundsHalvesToEven) {
    WithPerks(0.0f, 0.5f);
    // Exact halves go to the even neighbour: 5 becomes 2.5 and then 2, while 7 becomes 3.5 and
    // then 4. Rounding halves up would fail for 5, 9 and 1, and truncation would fail for 7 and 3.
    const RoundCase cases[] = {{5, 2}, {7, 4}, {9, 4}, {10, 5}, {3, 2}, {1, 0}};
    for (const RoundCase& c : cases) {
        UnitTower* t = Placed({Level({0}), Level({c.cost})});
        EXPECT_EQ(t->GetCost(0)[0], c.expected) << "cost " << c.cost;
    }
}

TEST_F(TowerFixture, SampleTowerPaysTheBuildPrice) {
    WithPerks(0.5f, 0.0f);
    UnitTower* t = Placed({Level({7, 5}), Level({100})});
    // As a sample the tower quotes its own first level, not the 100 of the next one. The build
    // reduction gives 3.5 and 2.5, which round to 4 and 2.
    t->SetAsSampleTower(t);
    EXPECT_EQ(t->GetCost(0), (std::vector<int>{4, 2}));
}

struct RefundCase {
    std::vector<int> value;
    std::vector<int> refund;
};

TEST_F(TowerFixture, RefundTruncatesTowardZero) {
    gc->sellTowerRefundRatio = 0.5f;
    // The refund is cut, not rounded: 75 * 0.5 = 37.5 gives 37, and 1 * 0.5 gives 0. This differs
    // from prices, where 3.5 rounds up to 4.
    const RefundCase cases[] = {{{100, 40}, {50, 20}}, {{75, 0}, {37, 0}}, {{1, 5}, {0, 2}}};
    UnitTower* t = Placed({Level({0})});
    for (const RefundCase& c : cases) {
        t->value = c.value;
        EXPECT_EQ(t->GetValue(), c.refund);
    }
}

TEST_F(TowerFixture, StatLevelsRunOutAtMaximumLevel) {
    UnitTower* t = Placed({Level({10}), Level({20}), Level({30})});
    EXPECT_EQ(t->ReadyToBeUpgrade(), 1);
    EXPECT_EQ(t->Upgrade(), "");
    EXPECT_EQ(t->ReadyToBeUpgrade(), 1);
    EXPECT_EQ(t->Upgrade(), "");
    EXPECT_EQ(t->ReadyToBeUpgrade(), 0);
    EXPECT_EQ(t->Upgrade(), "Tower is at maximum level!");
    EXPECT_EQ(t->level, 3);
    EXPECT_EQ(t->currentActiveStat, 2);
    // The value holds all three levels, 10 + 20 + 30 = 60, but just the two upgrades were paid
    // here, which leaves 1000 - 20 - 30 = 950. The refused third upgrade changes neither number.
    EXPECT_EQ(t->value, (std::vector<int>{60, 0}));
    EXPECT_EQ(Values(), (std::vector<int>{950, 1000}));
}

TEST_F(TowerFixture, UnaffordableUpgradeSpendsNothing) {
    UnitTower* t = Placed({Level({10}), Level({2000})});
    EXPECT_EQ(t->Upgrade(), "Insufficient Resource");
    EXPECT_EQ(Values(), (std::vector<int>{1000, 1000}));
    EXPECT_EQ(t->currentActiveStat, 0);
}

// With one stat level left, an upgrade replaces the tower by another one. The argument of Upgrade
// picks the entry of the next-level list, and the replacement takes over the instance id,
// continues the level count and inherits the value.
TEST_F(TowerFixture, UpgradeIntoTheSecondNextLevelTowerKeepsTheInstance) {
    UnitTower* a = Make<UnitTower>("nextA", Level({30}));
    UnitTower* b = Make<UnitTower>("nextB", Level({40}), [](UnitTower& u) { u.prefabID = 42; });
    UnitTower* t = Placed({Level({10})}, [&](UnitTower& u) { u.nextLevelTowerList = {a, b}; });
    t->InitTower(5);
    t->level = 2;
    // The reference empties itself when the tower is destroyed, so it can be tested after the raw
    // pointer has become invalid.
    Ref<UnitTower> old = t;
    test::Recorded<UnitTower*> upgrading(Kelvo::onTowerUpgradingE);
    // The result is the number of choices, here the two next-level towers; with a further stat
    // level it is 1, and at the end of the chain 0.
    EXPECT_EQ(t->ReadyToBeUpgrade(), 2);
    EXPECT_EQ(t->Upgrade(1), "");
    ASSERT_EQ(upgrading.values.size(), 1u);
    // Upgrade returns just an error text, so the replacement tower is picked up from the event.
    UnitTower* next = upgrading.values[0];
    EXPECT_EQ(next->prefabID, 42);
    EXPECT_EQ(next->instanceID, 5);
    EXPECT_EQ(next->level, 3);
    // The old value of 10 plus the price of the chosen tower, 40. The resources drop by the same
    // 40.
    EXPECT_EQ(next->value, (std::vector<int>{50, 0}));
    EXPECT_EQ(Values(), (std::vector<int>{960, 1000}));
    // The old tower is gone after the next frame, not necessarily by the time Upgrade returns.
    g.world.RunFrames(1);
    EXPECT_FALSE(old);
}

TEST_F(TowerFixture, MissingNextLevelTowerCostsNothingAndLogs) {
    UnitTower* t = Placed({Level({10})});
    // The list now has one empty entry, and the index asked for lies beyond it. The price must
    // come back as an empty list with a log entry instead of a crash.
    t->nextLevelTowerList.resize(1);
    LogCapture log;
    EXPECT_TRUE(t->GetCost(3).empty());
    EXPECT_TRUE(log.Contains("no next level tower?"));
}

TEST_F(TowerFixture, SaleRaisesConstructingThenSoldAndPaysAfterTheUnbuildTime) {
    gc->sellTowerRefundRatio = 0.5f;
    UnitTower* t = Placed({Level({100}, 1.0f, 1.0f)});
    test::Recorded<UnitTower*> constructing(Kelvo::onTowerConstructingE);
    test::Recorded<UnitTower*> sold(Kelvo::onTowerSoldE);
    Ref<UnitTower> alive = t;
    t->Sell();
    // Selling counts as construction in reverse: the constructing event comes at once and the
    // tower reports itself under construction until the unbuild time is over.
    EXPECT_EQ(constructing.values.size(), 1u);
    EXPECT_TRUE(t->IsInConstruction());
    Run(0.5f);
    EXPECT_TRUE(sold.values.empty());
    EXPECT_EQ(Values(), (std::vector<int>{1000, 1000}));
    // 1.2 seconds in total exceed the one-second unbuild time. Now the sold event fires and half
    // of the value of 100 is paid out.
    Run(0.7f);
    EXPECT_EQ(sold.values.size(), 1u);
    EXPECT_EQ(Values(), (std::vector<int>{1050, 1000}));
    // Removed from play (the object is gone, there is no pool for towers here).
    EXPECT_FALSE(alive);
}

TEST_F(TowerFixture, TowerThatCannotBeSoldStays) {
    UnitTower* t = Placed({Level({100})}, [](UnitTower& u) { u.canBeSold = false; });
    t->Sell();
    EXPECT_FALSE(t->IsInConstruction());
}

TEST_F(TowerFixture, DestroyedOnceWithoutRefund) {
    UnitTower* t = Placed({Level({100})});
    test::Recorded<UnitTower*> destroyed(Kelvo::onTowerDestroyedE);
    t->Destroyed(0.0f);
    // The second call must be ignored; otherwise listeners would count the same tower twice.
    t->Destroyed(0.0f);
    EXPECT_EQ(destroyed.values.size(), 1u);
    EXPECT_EQ(Values(), (std::vector<int>{1000, 1000}));
}

TEST_F(TowerFixture, BuildProgressRunsToCompletion) {
    UnitTower* t = Placed({Level({0}, 0.5f)});
    test::Recorded<UnitTower*> built(Kelvo::onTowerConstructedE);
    t->Build(false);
    Run(0.25f);
    // Halfway through the half second, progress is near 0.5. The wide tolerance allows for
    // progress that advances frame by frame.
    EXPECT_NEAR(t->GetBuildProgress(), 0.45f, 0.1f);
    Run(0.4f);
    EXPECT_EQ(built.values.size(), 1u);
    EXPECT_FALSE(t->IsInConstruction());
    // Progress reads 0, not 1, once nothing is being built, so a finished tower cannot be
    // recognized by its progress.
    EXPECT_EQ(t->GetBuildProgress(), 0.0f);
}

// Adds creeps at exact positions and a mine whose blast (radius 4) reaches further than its
// trigger (range 2). A creep between the two distances can be hit without setting the mine off.
class MineFixture : public TowerFixture {
protected:
    UnitCreep* CreepAt(Vector3 pos, int layer) {
        UnitCreep* c = Creep([](UnitCreep& u) { u.defaultHP = 100.0f; });
        c->sceneObject().layer = layer;
        c->transform().SetPosition(pos);
        // A creep brings a collider of its own when it wakes without one.
        auto* collider = c->sceneObject().GetComponent<SphereCollider>();
        if (!collider)
            collider = c->sceneObject().AddComponent<SphereCollider>();
        // A fixed small radius keeps a creep's extent from blurring the distances: one at 3.5
        // reaches in to 3.2, still outside the trigger range, and one at 6 reaches in to 5.7,
        // outside the blast.
        collider->SetRadius(0.3f);
        return c;
    }
    UnitTower* Mine() {
        UnitStat s = test::Hitting(30.0f);
        s.range = 2.0f;
        s.aoeRadius = 4.0f;
        return Placed({s}, [](UnitTower& u) { u.type = _TowerType::Mine; });
    }
};

TEST_F(MineFixture, FlyingCreepsNeverTriggerAMine) {
    UnitCreep* flyer = CreepAt({1, 0, 0}, Kelvo::GetLayerCreepF());
    // The mine is placed after the creep, so a target is within range from its first moment.
    UnitTower* mine = Mine();
    Run(1.0f);
    EXPECT_FALSE(mine->IsDestroyed());
    EXPECT_EQ(flyer->HP, 100.0f);
}

TEST_F(MineFixture, GroundCreepTriggersOneBlastOverTheAreaRadius) {
    UnitCreep* near = CreepAt({1, 0, 0}, Kelvo::GetLayerCreep());
    UnitCreep* inArea = CreepAt({3.5f, 0, 0}, Kelvo::GetLayerCreep());
    UnitCreep* outside = CreepAt({6, 0, 0}, Kelvo::GetLayerCreep());
    UnitCreep* flyer = CreepAt({1, 0, 1}, Kelvo::GetLayerCreepF());
    // Held as a reference because the mine removes itself when it goes off, which would leave a
    // raw pointer dangling.
    Ref<UnitTower> mine = Mine();
    Run(0.5f);
    EXPECT_FALSE(mine);
    // 100 - 30 = 70 also proves a single blast; a second one would leave 40. The flyer stands
    // about 1.4 away, inside both radii, and is spared because of its layer.
    EXPECT_EQ(near->HP, 70.0f);
    EXPECT_EQ(inArea->HP, 70.0f);
    EXPECT_EQ(outside->HP, 100.0f);
    EXPECT_EQ(flyer->HP, 100.0f);
}

TEST_F(MineFixture, AreaTowerWaitsForConstruction) {
    UnitCreep* c = CreepAt({1, 0, 0}, Kelvo::GetLayerCreep());
    UnitStat s = test::Hitting(10.0f);
    s.cooldown = 0.2f;
    s.buildDuration = 1.0f;
    UnitTower* t = Placed({s}, [](UnitTower& u) { u.type = _TowerType::AOE; });
    t->Build(false);
    // 0.8 seconds would be enough for several attacks at a cooldown of 0.2, so the untouched
    // health is due to construction alone. After 1.3 seconds the tower has been finished for
    // longer than one cooldown.
    Run(0.8f);
    EXPECT_EQ(c->HP, 100.0f);
    Run(0.5f);
    EXPECT_LT(c->HP, 100.0f);
}

// One expected stats text. The author callback changes a default stat block, and values it leaves
// alone can still show up in the text, such as the cooldown of one second.
struct DespCase {
    const char* name;
    _TowerType type;
    std::function<void(UnitStat&)> author;
    std::string text;
};

class TowerDesp : public TowerFixture, public ::testing::WithParamInterface<DespCase> {};

TEST_P(TowerDesp, StatsText) {
    UnitStat s;
    GetParam().author(s);
    UnitTower* t = Placed({s}, [&](UnitTower& u) { u.type = GetParam().type; });
    EXPECT_EQ(t->GetDespStats(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Tower, TowerDesp,
    ::testing::Values(
        DespCase{"TurretRange", _TowerType::Turret,
                 [](UnitStat& s) {
                     // The average damage of 5 every 2 seconds is 2.5 per second, which is printed
                     // as 2.
                     s.damageMin = 4;
                     s.damageMax = 6;
                     s.cooldown = 2;
                 },
                 "Damage:  4-6\nDamage Per Second:  2 dps\nCooldown:\t 2.0s\n"},
        DespCase{"MineSameDamageAoe", _TowerType::Mine,
                 [](UnitStat& s) {
                     // Equal bounds are printed as one number instead of a range. A mine gets no
                     // cooldown line.
                     s.damageMin = s.damageMax = 50;
                     s.aoeRadius = 2;
                 },
                 "Damage:  50\nDamage Per Second:  50 dps (AOE)\n"},
        DespCase{"Effects", _TowerType::AOE,
                 [](UnitStat& s) {
                     s.damageMin = s.damageMax = 0;
                     s.crit = Critical{0.25f, 2.0f};
                     s.stun = Stun{0.1f, 1.0f};
                     s.slow = Slow{0.5f, 1.5f};
                     // The total comes from all ticks: 4 seconds at one tick per second with 5
                     // damage each make 20.
                     s.dot = Dot{4.0f, 1.0f, 5.0f};
                     s.shieldBreak = 0.05f;
                 },
                 // Without damage the cooldown line opens the text.
                 "\nCooldown:\t 1.0s\n\n25% Chance to X2 Damage\n10% Chance to stuns target\nSlows target  50%  for "
                 "1.5 seconds\nDamage target by 20 over 4s\n5% Chance to break shield"},
        DespCase{"SupportHalfHPRegen", _TowerType::Support,
                 [](UnitStat& s) {
                     s.buff.damageBuff = 0.2f;
                     s.buff.criticalBuff = 0.1f;
                     // A rate below one is turned round for the text: 0.5 HP per second reads as 1
                     // HP every 2 seconds.
                     s.buff.regenHP = 0.5f;
                 },
                 "Damage Buff: 20%\nCritical Buff: 10%\n\nRegen 1HP every 2s"},
        DespCase{"Resource", _TowerType::Resource, [](UnitStat&) {}, "Regenerate resource overtime"},
        DespCase{"Block", _TowerType::Block, [](UnitStat&) {}, ""},
        DespCase{"Custom", _TowerType::Turret,
                 [](UnitStat& s) {
                     // With this flag the hand-written text replaces the generated one completely,
                     // damage and cooldown lines included.
                     s.useCustomDesp = true;
                     s.desp = "hand written";
                 },
                 "hand written"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace vh
