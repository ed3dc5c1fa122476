// Level progress: the catalogue, unlocking in order, per-level booleans and loading through the loader.
#include "StoreTestSupport.h"
#include "platform/Log.h"

#include <vector>

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

// Runs level progress against a real database file in a scratch folder, so what is read back after
// a reopen has come from disk. No test adds a level: the names, groups and order they rely on are
// there as soon as the store is opened. Tests go through levels(), which follows stores on each
// call, so one can close the file, open it again and carry on with the same accessor. Loading is
// watched with a lambda that records the requests in place of a scene loader.
class LevelProgressStoreTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    // Declared after folder because opening needs the directory. Members are destroyed in reverse
    // order, so the database is also closed before the directory is removed.
    std::unique_ptr<Stores> stores = OpenStores(folder / "levels.db");
    // The reference ends with the current stores object, so call this again after a reopen and do
    // not keep the result.
    LevelProgressStore& levels() { return stores->levelProgress(); }
};

TEST_F(LevelProgressStoreTest, CatalogueHoldsTheCampaignAndTheEndlessScenes) {
    // The order of the result matters as well as its content. Sorting by text would put "Level 10"
    // straight after "Level 1" and fail at index 1.
    auto campaign = levels().LevelsInGroup(LevelGroups::kCampaign, LevelKinds::kLevel);
    ASSERT_EQ(campaign.size(), 40u);
    for (size_t i = 0; i < campaign.size(); ++i)
        EXPECT_EQ(campaign[i]->name, "Level " + std::to_string(i + 1));

    // These names pad the number to two digits ("Level 05 EndLess") while the campaign has "Level
    // 5", so they are written out and not built from the index.
    const char* endless[] = {"Level 05 EndLess", "Level 10 EndLess", "Level 15 EndLess", "Level 20 EndLess",
                             "Level 25 EndLess", "Level 30 EndLess", "Level 35 EndLess", "Level 40 EndLess"};
    auto found = levels().LevelsInGroup(LevelGroups::kEndless);
    ASSERT_EQ(found.size(), std::size(endless));
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i]->name, endless[i]);
        EXPECT_EQ(found[i]->kind, LevelKinds::kEndless);
        // Endless levels are open from the start; they do not wait for a campaign level to be
        // completed.
        EXPECT_FALSE(levels().IsLocked(endless[i]));
    }
    // These scenes are in neither list above, yet they must be found by name.
    for (const char* scene : {"Start", "LevelSelect", "Loading2", "ShopScreen", "Shop", "Upgrade"})
        EXPECT_NE(levels().FindLevel(scene), nullptr) << scene;
}

TEST_F(LevelProgressStoreTest, CompletingALevelUnlocksTheNextInOrder) {
    EXPECT_FALSE(levels().IsLocked("Level 1"));
    EXPECT_TRUE(levels().IsLocked("Level 2"));
    EXPECT_EQ(levels().LastUnlockedLevelName(), "Level 1");

    // Plays the campaign in order. After n = 5, levels 1 to 6 must be open and 7 to 40 locked.
    for (int n = 1; n <= 40; ++n) {
        std::string name = "Level " + std::to_string(n);
        ASSERT_FALSE(levels().IsLocked(name)) << name;
        // Level 40 has no successor to check.
        if (n < 40) {
            ASSERT_TRUE(levels().IsLocked("Level " + std::to_string(n + 1)));
        }
        ASSERT_FALSE(levels().MarkCompleted(name).IsError());
        EXPECT_TRUE(levels().IsCompleted(name));
        // The last unlocked level stops at 40: completing 39 gives 40, and completing 40 leaves it
        // there.
        EXPECT_EQ(levels().LastUnlockedLevelName(), "Level " + std::to_string(std::min(n + 1, 40)));
        // Every level up to the next is open, every one after is still shut.
        for (int m = 1; m <= 40; ++m)
            ASSERT_EQ(levels().IsLocked("Level " + std::to_string(m)), m > n + 1) << name << " then Level " << m;
    }

    // The old stores are closed before the same file is opened again, so the checks below can't be
    // answered from memory.
    stores.reset();
    stores = OpenStores(folder / "levels.db");
    EXPECT_EQ(levels().LastUnlockedLevelName(), "Level 40");
    EXPECT_TRUE(levels().IsCompleted("Level 17"));
}

TEST_F(LevelProgressStoreTest, NextLevelFollowsTheGroup) {
    struct Case {
        const char* current;
        std::optional<std::string> next;
    };
    // The campaign ends at Level 40 and does not run on into the endless group. An unknown name
    // such as "Nowhere" can be made current, but nothing follows it.
    const Case cases[] = {
        {"Level 1", "Level 2"},     {"Level 39", "Level 40"},
        {"Level 40", std::nullopt}, {"Level 05 EndLess", "Level 10 EndLess"},
        {"Nowhere", std::nullopt},
    };
    for (const Case& c : cases) {
        levels().SetCurrentLevel(c.current);
        EXPECT_EQ(levels().NextLevelName(), c.next) << c.current;
        EXPECT_EQ(levels().HasNextLevel(), c.next.has_value()) << c.current;
    }
}

TEST_F(LevelProgressStoreTest, NamedBooleansAreOnlyWhatWasSet) {
    EXPECT_FALSE(levels().GetBool("Level 7", "star_1"));
    ASSERT_FALSE(levels().SetBool("Level 7", "star_1", true).IsError());
    ASSERT_FALSE(levels().SetBool("Level 7", "star_3", true).IsError());
    stores.reset();
    stores = OpenStores(folder / "levels.db");
    EXPECT_TRUE(levels().GetBool("Level 7", "star_1"));
    // star_2 lies between two names that were set, and Level 8 below shares the name star_1. Both
    // must read false, so a value belongs to one level and one name together.
    EXPECT_FALSE(levels().GetBool("Level 7", "star_2"));
    EXPECT_TRUE(levels().GetBool("Level 7", "star_3"));
    EXPECT_FALSE(levels().GetBool("Level 8", "star_1"));
    ASSERT_FALSE(levels().SetBool("Level 7", "star_3", false).IsError());
    EXPECT_FALSE(levels().GetBool("Level 7", "star_3"));
}

TEST_F(LevelProgressStoreTest, UnknownLevelsAreRefusedOrNeutral) {
    LogCapture log;
    // The campaign stops at 40. Writes to an unknown level return an error, while reads give the
    // cautious answer: locked, not completed, false.
    EXPECT_TRUE(levels().SetBool("Level 41", "star_1", true).IsError());
    EXPECT_TRUE(levels().MarkCompleted("Level 41").IsError());
    EXPECT_TRUE(levels().IsLocked("Level 41"));
    EXPECT_FALSE(levels().IsCompleted("Level 41"));
    EXPECT_FALSE(levels().GetBool("Level 41", "star_1"));
    // The five calls above leave exactly three log records between them, so adding or dropping a
    // warning in one of them breaks this count.
    EXPECT_EQ(log.records.size(), 3u);
}

TEST_F(LevelProgressStoreTest, LoadingGoesThroughTheLoaderAndSetsTheCurrentLevel) {
    // The loader refers to this local vector, so nothing may be loaded through the store after the
    // test body ends.
    std::vector<std::pair<std::string, LoadMode>> loads;
    levels().SetLoader([&](const std::string& name, LoadMode mode) { loads.emplace_back(name, mode); });

    levels().LoadLevel("Level 3", LoadMode::Async);
    EXPECT_EQ(levels().currentLevelName(), "Level 3");
    // Asks for the current level again, which gives the second "Level 3" entry in the expected
    // list.
    levels().ReloadCurrentLevel(LoadMode::Async);
    levels().LoadLevel("Start", LoadMode::Sync);
    // Capturing starts only here, so the count below belongs to the unknown scene alone.
    LogCapture log;
    // An unknown name is logged once but still handed to the loader, as the fourth expected entry
    // shows. The store does not filter requests.
    levels().LoadLevel("No Such Scene", LoadMode::Async);
    EXPECT_EQ(log.records.size(), 1u);

    const std::pair<std::string, LoadMode> expected[] = {{"Level 3", LoadMode::Async},
                                                         {"Level 3", LoadMode::Async},
                                                         {"Start", LoadMode::Sync},
                                                         {"No Such Scene", LoadMode::Async}};
    ASSERT_EQ(loads.size(), std::size(expected));
    for (size_t i = 0; i < loads.size(); ++i)
        EXPECT_EQ(loads[i], expected[i]) << i;
}

TEST_F(LevelProgressStoreTest, WithoutALoaderNothingChanges) {
    LogCapture log;
    levels().SetCurrentLevel("Level 2");
    // With no loader set, the request is logged and dropped. The current level stays at Level 2,
    // so it does not name a level that was never loaded.
    levels().LoadLevel("Level 3", LoadMode::Async);
    EXPECT_EQ(levels().currentLevelName(), "Level 2");
    EXPECT_EQ(log.records.size(), 1u);
}

} // namespace
} // namespace vh
