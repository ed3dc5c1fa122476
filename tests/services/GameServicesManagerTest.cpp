// The game-services manager: one per run, sign-in before scores, the leaderboard screen, screen views.
#include "services/GameServicesManager.h"

#include "../platform/store/StoreTestSupport.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/GameServices.h"
#include "platform/services/Services.h"
#include "platform/services/Settings.h"
#include "platform/store/LocalLeaderboard.h"
#include "services/LeaderboardPanel.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

// The manager runs against the local provider and a real database in a scratch folder. The world
// is declared after the stores and so is destroyed before them.
class GameServicesManagerTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::unique_ptr<Stores> stores = OpenStores(folder / "services.db");
    Settings settings;
    World world;
    LogCapture log;

    void SetUp() override {
        // Must be set before UseLocalProviders: the manager takes its board id from these
        // settings, and Board reads the same id.
        settings.gameServices.leaderboardAndroid = "endless-best-wave";
        settings.gameServices.localPlayerName = "Ada";
        Services::Of(world).UseLocalProviders(*stores, settings);
    }
    // The cast is unchecked and holds only because SetUp installed the local provider. With
    // another provider it would be undefined behaviour.
    LocalGameServices& local() { return *static_cast<LocalGameServices*>(Services::Of(world).gameServices()); }
    // Reads the database through a separate LocalLeaderboard, so the tests see what was stored and
    // not what the manager or provider reports.
    std::vector<LeaderboardEntry> Board() {
        LocalLeaderboard board(stores->database());
        return board.Entries("endless-best-wave").Value();
    }
    GameServicesManager* MakeManager(const char* name = "GameServicesManager") {
        return world.CreateObject(name)->AddComponent<GameServicesManager>();
    }
};

// Instance is shared by all managers. The first one moves to the scene that survives level
// changes, so a manager brought by a later level finds it taken and removes itself.
TEST_F(GameServicesManagerTest, TheFirstManagerSurvivesAndALaterOneDestroysItself) {
    GameServicesManager* first = MakeManager("First");
    world.RunFrames(2);
    ASSERT_EQ(GameServicesManager::Instance, first);
    EXPECT_EQ(first->sceneObject().scene(), &world.dontDestroyOnLoadScene());

    // A second level scene brings its own manager.
    Scene& level = world.CreateScene("Level 2");
    world.SetActiveScene(level);
    // Held as a Ref because the object destroys itself: the Ref then compares equal to nullptr,
    // where a plain pointer would dangle.
    Ref<SceneObject> second = world.CreateObject("Second");
    second->AddComponent<GameServicesManager>();
    world.RunFrames(2);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(GameServicesManager::Instance, first);
    EXPECT_EQ(log.Count("Login Sucess"), 1) << "the newcomer never signs in";
}

// The early score of 7 is dropped, not queued: the board is still empty after the sign-in has
// succeeded. The 12 sent afterwards is the only entry.
TEST_F(GameServicesManagerTest, ScoresBeforeSignInAreNotSent) {
    GameServicesManager* manager = MakeManager();
    // Before its first frame the manager has not signed in yet.
    manager->submitLeaderboardScore(7);
    world.RunFrames(3);
    EXPECT_TRUE(Board().empty());
    EXPECT_TRUE(log.Contains("Login Sucess"));

    manager->submitLeaderboardScore(12);
    world.RunFrames(1);
    // The size is asserted first so that a missing entry ends the test before the index below is
    // used.
    ASSERT_EQ(Board().size(), 1u);
    EXPECT_EQ(Board()[0].score, 12);
    EXPECT_TRUE(log.Contains("Update Score Success"));
}

// Sign-in is switched off before the manager exists, because it signs in during its first frames.
// A refused score must leave neither a success nor a failure line, since no submission took place.
TEST_F(GameServicesManagerTest, AFailedSignInDropsScoresAndSaysSo) {
    local().SetSignInAvailable(false);
    GameServicesManager* manager = MakeManager();
    world.RunFrames(3);
    EXPECT_TRUE(log.Contains("Login failed"));
    manager->submitLeaderboardScore(30);
    world.RunFrames(1);
    EXPECT_TRUE(Board().empty());
    EXPECT_FALSE(log.Contains("Update Score Success"));
    EXPECT_FALSE(log.Contains("Update Score Fail")) << "nothing was sent, so nothing failed";
}

TEST_F(GameServicesManagerTest, TheLeaderboardScreenShowsTheSettingsBoard) {
    GameServicesManager* manager = MakeManager();
    world.RunFrames(2);
    EXPECT_EQ(manager->leaderboardid, "endless-best-wave");
    // The best score comes in the middle, so keeping the first, or the last, would both fail: of
    // 4, 9 and 6 the board must show 9.
    manager->submitLeaderboardScore(4);
    manager->submitLeaderboardScore(9);
    manager->submitLeaderboardScore(6);
    manager->showLeaderboard();
    ASSERT_TRUE(local().shownLeaderboard().has_value());
    EXPECT_EQ(local().shownLeaderboard()->leaderboardId, "endless-best-wave");
    ASSERT_EQ(local().shownLeaderboard()->entries.size(), 1u);
    EXPECT_EQ(local().shownLeaderboard()->entries[0].score, 9) << "the best wave is kept";
    EXPECT_TRUE(log.Contains("showing leaderboard"));
}

// No manager is created here: the start screen's component signs in and opens the board by itself,
// using the board id from the settings.
TEST_F(GameServicesManagerTest, TheStartScreenRouteSignsInAndOpensTheBoard) {
    auto* login = world.CreateObject("Start")->AddComponent<GoogleLogin>();
    world.RunFrames(1);
    EXPECT_TRUE(local().IsAuthenticated());
    login->BxhBtn();
    ASSERT_TRUE(local().shownLeaderboard().has_value());
    EXPECT_EQ(local().shownLeaderboard()->leaderboardId, "endless-best-wave");
}

TEST_F(GameServicesManagerTest, AScreenViewIsLoggedUnderTheCurrentLevelName) {
    // Set before the component's first frame, because the screen view is logged during that frame
    // under the current level name.
    stores->levelProgress().SetCurrentLevel("Level 5");
    world.CreateObject("Analytics")->AddComponent<googleAnalytic>();
    world.RunFrames(1);
    EXPECT_TRUE(log.Contains("analytics: screen view \"Level 5\""));
}

TEST_F(GameServicesManagerTest, TheBoardScreenListsTheBestWavesReachedWithTheirDates) {
    GameServicesManager* manager = MakeManager();
    world.RunFrames(2);
    auto* panel = world.FindObjectOfType<LeaderboardPanel>(true);
    ASSERT_NE(panel, nullptr) << "the local board brings its screen";
    // Each submission at its own time; the best wave is what the endless panel submits after every run.
    int64_t day = 1772366400; // 2026-03-01 12:00 UTC
    // The first 4 is a new best and the 4 an hour later only equals it. The 9 a day later is a new
    // best, the 6 is lower, the second 9 is equal, and the 12 is a new best. That leaves three
    // rows: 12, 9 and 4.
    const std::pair<int, int64_t> submissions[] = {{4, day},         {4, day + 3600},   {9, day + 86400},
                                                   {6, day + 90000}, {9, day + 172800}, {12, day + 259200}};
    for (const auto& [score, at] : submissions) {
        // The time is captured by value because the clock function outlives this pass of the loop.
        // It is replaced before each submission, which is dated by it.
        local().clock = [at] { return std::chrono::system_clock::time_point(std::chrono::seconds(at)); };
        manager->submitLeaderboardScore(score);
    }
    manager->showLeaderboard();
    world.RunFrames(1);
    ASSERT_TRUE(panel->isShown());
    // Every best reached once, dated the first time: a lower later run adds nothing, an equal one keeps the date.
    std::vector<std::vector<std::string>> rows = panel->shownRows();
    // The expected dates go through FormatDate as well, so the comparison holds in whatever time
    // zone the test runs.
    std::vector<std::vector<std::string>> expected = {{"1", "Ada", "12", LeaderboardPanel::FormatDate(day + 259200)},
                                                      {"2", "Ada", "9", LeaderboardPanel::FormatDate(day + 86400)},
                                                      {"3", "Ada", "4", LeaderboardPanel::FormatDate(day)}};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(panel->emptyNote().empty());
    // The provider's own view still holds just the best score, while the panel lists each best
    // along the way.
    ASSERT_EQ(local().shownLeaderboard()->entries.size(), 1u);
    EXPECT_EQ(local().shownLeaderboard()->entries[0].achievedUnix, day + 259200);

    panel->Close();
    world.RunFrames(1);
    EXPECT_FALSE(panel->isShown());
    // Closing the panel must also clear the provider's shown board, or the two would disagree
    // about what is open.
    EXPECT_FALSE(local().shownLeaderboard().has_value());
}

TEST(LeaderboardDates, FormatInLocalTime) {
    // Zero and negative times stand for no date and give an empty text instead of a day around
    // 1970.
    EXPECT_EQ(LeaderboardPanel::FormatDate(0), "");
    EXPECT_EQ(LeaderboardPanel::FormatDate(-5), "");
    std::string text = LeaderboardPanel::FormatDate(1772366400);
    // The length is fixed: ten characters of date, a separator and five of time make 16, which
    // puts the colon at index 13. The moment is noon UTC on 1 March, so even a zone 12 hours
    // behind or 14 ahead stays within March.
    ASSERT_EQ(text.size(), 16u) << text;
    EXPECT_EQ(text.substr(0, 8), "2026-03-") << "a day either side of the first, whatever the zone";
    EXPECT_EQ(text[13], ':');
}

} // namespace
} // namespace vh
