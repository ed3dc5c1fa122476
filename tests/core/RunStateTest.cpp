// Run-wide state belongs to its world: a new world starts from nothing, and the statics that read it give
// neutral values when there is no world at all.
#include "core/RunState.h"

#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "support/GameWorld.h"
#include "units/DamageTable.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::GameWorld;

TEST(RunStateTest, ANewWorldStartsFromNothingAndTheOlderKeepsItsOwn) {
    // The constructor makes its world the current one, which is what the static calls below read
    // from.
    GameWorld first;
    first.Load("Spine Test");
    // A won game stores the values, so the first run holds something that could leak into the
    // second.
    ResourceManager::OnGameOver(true);
    ASSERT_FALSE(Kelvo::GetTowerDBList().empty());
    // The table answers 0.5 here, distinct from the neutral 1.0, so the later checks can tell
    // whose table was read.
    ASSERT_FLOAT_EQ(DamageTable::GetModifier(1, 0), 0.5f);
    ASSERT_EQ(first.run().lastLevelValueList, (std::vector<int>{150, 10}));
    {
        GameWorld second;
        EXPECT_NE(&second.run(), &first.run());
        EXPECT_TRUE(Kelvo::GetTowerDBList().empty());
        EXPECT_TRUE(Kelvo::GetPerkDBList().empty());
        EXPECT_FALSE(second.run().dbInit);
        EXPECT_FLOAT_EQ(DamageTable::GetModifier(1, 0), 1.0f) << "no table in the new run";
        EXPECT_TRUE(second.run().lastLevelValueList.empty());
        EXPECT_TRUE(second.run().initialValueList.empty());
        EXPECT_EQ(second.run().creepsSpawnedCounter, 0);
        second.Load("Spine Test");
        EXPECT_EQ(Kelvo::GetTowerDBList().size(), first.run().towerDBList.size()) << "loads its own copy";
        // Equal sizes with unequal lists show that the entries themselves are not shared between
        // the two runs.
        EXPECT_NE(Kelvo::GetTowerDBList(), first.run().towerDBList);
    }
    EXPECT_FALSE(Kelvo::GetTowerDBList().empty()) << "the first world is current again, with its state";
    EXPECT_FLOAT_EQ(DamageTable::GetModifier(1, 0), 0.5f);
    EXPECT_EQ(first.run().lastLevelValueList, (std::vector<int>{150, 10}));
}

TEST(RunStateTest, WithoutAWorldTheStaticsGiveNeutralValues) {
    // A world left alive by another test in the same process would make the checks below
    // meaningless, so this stops the test at once.
    ASSERT_EQ(World::Current(), nullptr);
    EXPECT_EQ(RunState::Current(), nullptr);
    // These three calls return nothing to check. They must simply come back when there is no run
    // state to work on.
    Kelvo::InitDB();
    Kelvo::ResetDatabases();
    ResourceManager::OnRestartLevel();
    EXPECT_TRUE(Kelvo::GetTowerDBList().empty());
    EXPECT_TRUE(Kelvo::GetAbilityDBList().empty());
    EXPECT_EQ(Kelvo::GetDBTower(0), nullptr);
    EXPECT_EQ(Kelvo::GetDBPerk(0), nullptr);
    EXPECT_FLOAT_EQ(DamageTable::GetModifier(1, 0), 1.0f);
}

} // namespace
} // namespace vh
