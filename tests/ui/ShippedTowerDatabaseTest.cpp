// The shipped tower database against the upgrade tables: the seven families stand in the tables' order,
// four tiers each, and a fresh save (every level 0) changes nothing in them, so the towers play in a
// level exactly as their files describe them.
#include "core/ItemDatabases.h"
#include "support/GameWorld.h"
#include "ui/UpgradeLevels.h"
#include "units/UnitTower.h"

#include <gtest/gtest.h>

namespace vh::test {
namespace {

// Plain copies of the numbers, so a snapshot taken through Of keeps its values when Apply later
// writes to the stats it came from.
struct Block {
    float range, damageMin, damageMax, cooldown, crit, stun, slowMultiplier, slowDuration;
};

Block Of(const UnitStat& s) {
    return {s.range,       s.damageMin,   s.damageMax,           s.cooldown,
            s.crit.chance, s.stun.chance, s.slow.slowMultiplier, s.slow.duration};
}

TEST(ShippedTowerDatabaseTest, TheFamiliesHoldTheUpgradeTablesLevelZeroValues) {
    GameWorld g;
    g.world.CreateScene("Database");
    std::vector<UnitTower*> db = TowerDB::Load();
    // The loops below index db up to this count, so a shorter list must stop the test here rather
    // than be read past its end.
    ASSERT_GE(db.size(), UpgradeLevels::kFamilyTowerCount);

    const char* families[] = {"GunJet", "Slow", "Cannon", "Laser", "Bomb", "Sunray", "Beam"};
    std::vector<Block> authored;
    for (size_t i = 0; i < UpgradeLevels::kFamilyTowerCount; ++i) {
        SCOPED_TRACE(db[i]->sceneObject().name);
        // Four consecutive entries make a family, and the remainder gives the tier. Entry 10 has
        // 10 / 4 = 2 and 10 % 4 + 1 = 3, so it must be named "Cannon3", while entry 8, a first
        // tier, is plain "Cannon".
        const std::string family = families[i / 4];
        const int tier = static_cast<int>(i % 4) + 1;
        EXPECT_EQ(db[i]->sceneObject().name, tier == 1 ? family : family + std::to_string(tier));
        EXPECT_EQ(db[i]->GetLevel(), tier);
        EXPECT_EQ(db[i]->disableInBuildManager, tier > 1) << "only a family's first tier is built directly";
        // front() on an empty vector is undefined, here and in the second loop, so an empty list
        // ends the test.
        ASSERT_FALSE(db[i]->stats.empty());
        authored.push_back(Of(db[i]->stats.front()));
    }

    UpgradeLevels::Apply(db, UpgradeLevels::TowerLevels{});
    for (size_t i = 0; i < UpgradeLevels::kFamilyTowerCount; ++i) {
        SCOPED_TRACE(db[i]->sceneObject().name);
        const Block now = Of(db[i]->stats.front());
        EXPECT_FLOAT_EQ(authored[i].range, now.range);
        EXPECT_FLOAT_EQ(authored[i].damageMin, now.damageMin);
        EXPECT_FLOAT_EQ(authored[i].damageMax, now.damageMax);
        EXPECT_FLOAT_EQ(authored[i].cooldown, now.cooldown);
        EXPECT_FLOAT_EQ(authored[i].crit, now.crit);
        EXPECT_FLOAT_EQ(authored[i].stun, now.stun);
        EXPECT_FLOAT_EQ(authored[i].slowMultiplier, now.slowMultiplier);
        EXPECT_FLOAT_EQ(authored[i].slowDuration, now.slowDuration);
    }

    // The tables do reach these towers: a changed value goes back to the table's.
    db[10]->stats.front().range = 99.0f;
    // Equal values before and after could also mean that Apply wrote nothing. Entry 10, the third
    // Cannon tier, is therefore spoilt with a range of 99 and must come back as 4.8.
    UpgradeLevels::Apply(db, UpgradeLevels::TowerLevels{});
    EXPECT_FLOAT_EQ(db[10]->stats.front().range, 4.8f);
}

TEST(ShippedTowerDatabaseTest, EveryFamilyUpgradesTierByTierAndOneBranchesAtTheTop) {
    GameWorld g;
    g.world.CreateScene("Database");
    std::vector<UnitTower*> db = TowerDB::Load();
    ASSERT_GE(db.size(), UpgradeLevels::kFamilyTowerCount);
    int branches = 0;
    for (size_t i = 0; i < UpgradeLevels::kFamilyTowerCount; ++i) {
        SCOPED_TRACE(db[i]->sceneObject().name);
        const std::vector<Ref<UnitTower>>& next = db[i]->nextLevelTowerList;
        // Entries 3, 7, 11 and so on close a family. They must skip the neighbour check, because
        // db[i + 1] would be the next family's first tier, or past the families after the last
        // one.
        if (i % 4 == 3) {
            EXPECT_TRUE(next.empty()) << "the fourth tier is the top";
            continue;
        }
        ASSERT_FALSE(next.empty());
        // Pointers are compared, not names: the upgrade link and the link back must lead to the
        // very objects in db. Only the first upgrade has to be the neighbour; further ones are
        // branches.
        EXPECT_EQ(next.front().Get(), db[i + 1]);
        EXPECT_EQ(next.front()->prevLevelTower.Get(), db[i]);
        branches += next.size() > 1 ? 1 : 0;
        for (const Ref<UnitTower>& n : next)
            EXPECT_GT(n->stats.front().cost.at(0), 0) << "an upgrade costs something";
    }
    // Counts tiers that offer more than one upgrade, whichever family they belong to.
    EXPECT_GE(branches, 1);
}

} // namespace
} // namespace vh::test
