// Moving between the screens: start → level select → loading screen → a level, the endless variants of the
// chapter ends, star counts and the back key.
#include "meta/ExitGame.h"
#include "meta/LevelSelectControl.h"
#include "meta/MetaFixture.h"
#include "meta/SelectControl.h"
#include "services/GameServicesManager.h"
#include "services/LeaderboardPanel.h"

namespace vh {
namespace {

class NavigationTest : public test::MetaFixture {
protected:
    SelectControl* LoadSelect() {
        game.Load("LevelSelect");
        game.world.RunFrames(1);
        return game.world.FindObjectOfType<SelectControl>();
    }
};

TEST_F(NavigationTest, PlayOnTheStartScreenReachesLevelSelectThroughTheLoadingScreen) {
    game.Load("Start");
    game.world.RunFrames(1);
    // A fresh install offers the first gift over the menu; the player puts it off.
    ASSERT_TRUE(IsShown(Find("GiftPanel")));
    Tap("PlayBtn");
    EXPECT_EQ(LoadingControl::_LevelName, "") << "the gift panel takes the tap";
    Tap("GiftCloseBtn");
    Tap("PlayBtn");
    EXPECT_EQ(LoadingControl::_LevelName, "LevelSelect");
    // The loading screen sits on top of the start screen for its short wait.
    game.world.RunFrames(3);
    EXPECT_NE(game.world.FindScene("Loading2"), nullptr);
    EXPECT_EQ(ActiveScene(), "Start");
    ASSERT_TRUE(RunUntilScene("LevelSelect"));
    EXPECT_EQ(game.world.FindScene("Start"), nullptr);
}

TEST_F(NavigationTest, TheGridShowsEveryCampaignLevelWithOnlyTheFirstOpen) {
    LoadSelect();
    auto* grid = game.world.FindObjectOfType<LevelSelectControl>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->slotCount(), 40);
    EXPECT_FALSE(IsShown(FindDeep(*Find("LevelSlot1"), "Lock")));
    EXPECT_TRUE(IsShown(FindDeep(*Find("LevelSlot1"), "Number")));
    EXPECT_TRUE(IsShown(FindDeep(*Find("LevelSlot1"), "Star1")));
    // A locked slot shows its padlock alone, without the number, stars or endless badge under it.
    for (const char* locked : {"LevelSlot2", "LevelSlot5"}) {
        SCOPED_TRACE(locked);
        EXPECT_TRUE(IsShown(FindDeep(*Find(locked), "Lock")));
        EXPECT_FALSE(IsShown(FindDeep(*Find(locked), "Number")));
        EXPECT_FALSE(IsShown(FindDeep(*Find(locked), "Star1")));
        EXPECT_FALSE(IsShown(FindDeep(*Find(locked), "EndlessMark")));
    }
    EXPECT_EQ(TextNamed("StarsText")->text, "Stars 0 / 120");
    EXPECT_EQ(StarControl::CountAvailableStars("Campaign Level"), 120);
    EXPECT_EQ(StarControl::CountAcquiredStars("Campaign Level"), 0);

    // A locked slot cannot be chosen.
    Tap("LevelSlot2");
    EXPECT_EQ(grid->selectedLevel(), "");
    EXPECT_FALSE(IsShown(Find("StartLevelBtn")));
}

TEST_F(NavigationTest, SelectingALevelOffersItsEndlessVariantOnlyAtChapterEnds) {
    struct Case {
        const char* level;
        bool endless;
        const char* endlessScene;
    };
    const Case cases[] = {{"Level 5", true, "Level 05 EndLess"},
                          {"Level 40", true, "Level 40 EndLess"},
                          {"Level 6", false, ""},
                          {"Level 1", false, ""},
                          // The table is matched exactly.
                          {"level 5", false, ""},
                          {"Level 50", false, ""}};
    SelectControl* select = LoadSelect();
    ASSERT_NE(select, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LoadingControl::_LevelName.clear();
        select->EndlessLvName.clear();
        select->GetMessage(c.level);
        EXPECT_TRUE(IsShown(Find("StartLevelBtn")));
        EXPECT_EQ(IsShown(Find("EndlessBtn")), c.endless);
        EXPECT_EQ(select->EndlessLvName, c.endlessScene);
        EXPECT_EQ(LoadingControl::_LevelName, c.endlessScene) << "the endless scene is set as the target at once";
        EXPECT_EQ(select->NameLevel2, c.level);
    }
}

TEST_F(NavigationTest, TheLastPlayButtonPressedWins) {
    ASSERT_FALSE(stores->levelProgress().SetLocked("Level 5", false).IsError());
    LoadSelect();
    // Open, a level with an endless variant wears its badge; one without does not.
    EXPECT_TRUE(IsShown(FindDeep(*Find("LevelSlot5"), "EndlessMark")));
    EXPECT_TRUE(IsShown(FindDeep(*Find("LevelSlot5"), "Number")));
    EXPECT_FALSE(IsShown(FindDeep(*Find("LevelSlot1"), "EndlessMark")));
    Tap("LevelSlot5", /*mouse=*/true);
    Press("EndlessBtn");
    EXPECT_EQ(LoadingControl::_LevelName, "Level 05 EndLess");
    Press("StartLevelBtn");
    EXPECT_EQ(LoadingControl::_LevelName, "Level 5");
}

TEST_F(NavigationTest, AnOpenSlotAndPlayLoadTheLevelThroughTheLoadingScreen) {
    LoadSelect();
    Tap("LevelSlot1");
    EXPECT_TRUE(IsShown(Find("StartLevelBtn")));
    EXPECT_FALSE(IsShown(Find("EndlessBtn")));
    Tap("StartLevelBtn");
    ASSERT_TRUE(RunUntilScene("Level 1"));
    EXPECT_EQ(stores->levelProgress().currentLevelName(), "Level 1");
}

TEST_F(NavigationTest, TheBackKeyClosesOpenPanelsBeforeItLeavesTheScreen) {
    game.Load("Start");
    SceneObject* exitCanvas = Find("ExitCanvas");
    ASSERT_NE(exitCanvas, nullptr);
    EXPECT_FALSE(IsShown(exitCanvas));
    Press("EnableExitBtn");
    EXPECT_TRUE(IsShown(exitCanvas));
    // The first press only closes the question.
    game.world.input.QueueKey(KeyCode::Escape, true);
    game.world.RunFrames(1);
    game.world.input.QueueKey(KeyCode::Escape, false);
    game.world.RunFrames(1);
    EXPECT_FALSE(IsShown(exitCanvas));
    EXPECT_EQ(ActiveScene(), "Start");
    // With nothing open the start screen asks again.
    game.world.input.QueueKey(KeyCode::Escape, true);
    game.world.RunFrames(1);
    EXPECT_TRUE(IsShown(exitCanvas));
    Press("ExitBtn");
    EXPECT_TRUE(Application::IsQuitRequested());
}

TEST_F(NavigationTest, TheBackKeyOnLevelSelectGoesToTheStartScreen) {
    LoadSelect();
    game.world.input.QueueKey(KeyCode::Escape, true);
    game.world.RunFrames(1);
    EXPECT_EQ(LoadingControl::_LevelName, "Start");
    EXPECT_TRUE(RunUntilScene("Start"));
}

TEST_F(NavigationTest, TheStartScreensBestWavesButtonOpensTheLocalBoard) {
    game.Load("Start");
    game.world.RunFrames(2);
    Press("GiftCloseBtn");
    ASSERT_NE(GameServicesManager::Instance, nullptr);
    GameServicesManager::Instance->submitLeaderboardScore(7);
    Tap("LeaderboardBtn", /*mouse=*/true);
    game.world.RunFrames(1);
    auto* panel = game.world.FindObjectOfType<LeaderboardPanel>(true);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isShown());
    ASSERT_EQ(panel->shownRows().size(), 1u);
    EXPECT_EQ(panel->shownRows()[0][2], "7");
    EXPECT_FALSE(panel->shownRows()[0][3].empty()) << "dated";
    Tap("LeaderboardCloseBtn");
    game.world.RunFrames(1);
    EXPECT_FALSE(panel->isShown());

    // The level select has the same button; the board and its manager came along from the start screen.
    Press("PlayBtn");
    ASSERT_TRUE(RunUntilScene("LevelSelect"));
    Tap("LeaderboardBtn");
    game.world.RunFrames(1);
    EXPECT_TRUE(panel->isShown());
}

} // namespace
} // namespace vh
