// The level-end canvas: stars by the life left, the gear base by level, the single write of stars, completion
// and gears, the video doubling, the pause buttons and the navigation after a level.
#include "core/GameControl.h"
#include "meta/MetaFixture.h"
#include "meta/MyCanvasControl.h"
#include "meta/StartControl.h"

namespace vh {
namespace {

// Plays the end of a level without a real fight and checks the outcome in three places: the canvas
// widgets, the gear balance and the saved level progress. LoadLevel builds the scene and sets the
// level name that progress and rewards go by, then Win or GameOver ends the game, and the helpers
// read back what was shown and stored. The load has to come first, since Win needs a live
// GameControl. The stores belong to the fixture, so gears and stars carry over from one load to
// the next within a test.
class LevelEndTest : public test::MetaFixture {
protected:
    // The scene loaded is "Level 1" whatever the argument; only the current level's name changes.
    // It is set after the load and two frames, so it replaces any name they may have set.
    MyCanvasControl* LoadLevel(const std::string& asLevel = "Level 1") {
        game.Load("Level 1");
        game.world.RunFrames(2);
        services->levels().SetCurrentLevel(asLevel);
        return game.world.FindObjectOfType<MyCanvasControl>();
    }
    // Ends the level with exactly `life` left.
    void Win(int life) {
        ASSERT_NE(GameControl::instance, nullptr);
        // GainLife takes a difference, which is negative when life must drop: from 20, a target of
        // 5 passes -15. The check after it matters because one life more or less can change the
        // star count.
        GameControl::GainLife(life - GameControl::GetPlayerLife());
        ASSERT_EQ(GameControl::GetPlayerLife(), life);
        GameControl::GameOver(true);
    }
    std::vector<bool> StarsShown() { return {IsShown(Find("Star1")), IsShown(Find("Star2")), IsShown(Find("Star3"))}; }
    // Reads the saved flags, which fill up in order, unlike the images: two stars save star_1 and
    // star_2 but show Star2 and Star3.
    std::vector<bool> StarFlags(const std::string& level) {
        return {stores->levelProgress().GetBool(level, "star_1"), stores->levelProgress().GetBool(level, "star_2"),
                stores->levelProgress().GetBool(level, "star_3")};
    }
};

TEST(LevelEndRules, GearBaseByExactLevelName) {
    // Up to Level 39 the bases listed fit 18 + 2 × level (7 gives 32, 39 gives 96), but Level 40
    // gives 100, not 98. An unknown name yields no value rather than 0, and case, zero padding and
    // a trailing space all count.
    const std::pair<const char*, std::optional<int>> cases[] = {{"Level 1", 20},
                                                                {"Level 7", 32},
                                                                {"Level 10", 38},
                                                                {"Level 39", 96},
                                                                {"Level 40", 100},
                                                                {"Level 41", std::nullopt},
                                                                {"Level 0", std::nullopt},
                                                                {"level 1", std::nullopt},
                                                                {"Level 01", std::nullopt},
                                                                {"Level 1 ", std::nullopt},
                                                                {"Level 05 EndLess", std::nullopt},
                                                                {"", std::nullopt}};
    for (const auto& [level, base] : cases)
        EXPECT_EQ(MyCanvasControl::GetGear(level), base) << level;
}

TEST_F(LevelEndTest, StarsAtTheLifeBoundariesAndWhatTheyShowAndPay) {
    struct Case {
        int life;
        int stars;
        std::vector<bool> shown;
    };
    // One star shows the first image, two show the second and third, three show all.
    const Case cases[] = {{1, 1, {true, false, false}}, {9, 1, {true, false, false}}, {10, 2, {false, true, true}},
                          {19, 2, {false, true, true}}, {20, 3, {true, true, true}},  {25, 3, {true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        // Saved stars outlive a reload, so without this reset the row for life 19 could pass on
        // the flags written by the row for life 10.
        ASSERT_FALSE(stores->levelProgress().SetBool("Level 3", "star_1", false).IsError());
        ASSERT_FALSE(stores->levelProgress().SetBool("Level 3", "star_2", false).IsError());
        ASSERT_FALSE(stores->levelProgress().SetBool("Level 3", "star_3", false).IsError());
        // Earlier rows have already paid into the same ledger, so only the difference belongs to
        // this win: with Level 3's base of 24, two stars add 48.
        int before = Gears();
        MyCanvasControl* canvas = LoadLevel("Level 3");
        ASSERT_NE(canvas, nullptr);
        Win(c.life);
        EXPECT_TRUE(IsShown(Find("VicCanvas")));
        EXPECT_EQ(canvas->StarNum, c.stars);
        EXPECT_EQ(StarsShown(), c.shown);
        std::vector<bool> flags = {c.stars >= 1, c.stars >= 2, c.stars >= 3};
        EXPECT_EQ(StarFlags("Level 3"), flags);
        EXPECT_EQ(Gears() - before, c.stars * 24);
        EXPECT_EQ(TextNamed("RewardText")->text, std::to_string(c.stars * 24) + " Gear");
    }
}

TEST_F(LevelEndTest, AWinRecordsTheLevelUnlocksTheNextAndAVideoPaysTwiceTheRewardEachTime) {
    MyCanvasControl* canvas = LoadLevel("Level 7");
    ASSERT_NE(canvas, nullptr);
    Win(25);
    // Level 7's base of 32 times three stars.
    EXPECT_EQ(Gears(), 96);
    EXPECT_EQ(TextNamed("RewardText")->text, "96 Gear");
    EXPECT_TRUE(stores->levelProgress().IsCompleted("Level 7"));
    EXPECT_FALSE(stores->levelProgress().IsLocked("Level 8"));

    // Calls the reward handler by name, with no video played. It pays 2 × 96 = 192 on top of the
    // 96 already paid, so the balance reaches 288, then 480 after the second call.
    canvas->sceneObject().SendMessage("X2ScoreReward");
    EXPECT_EQ(TextNamed("RewardText")->text, "192 Gear");
    EXPECT_EQ(Gears(), 96 + 192);
    // The next video pays the same again, never a doubled amount.
    canvas->sceneObject().SendMessage("X2ScoreReward");
    EXPECT_EQ(TextNamed("RewardText")->text, "192 Gear");
    EXPECT_EQ(Gears(), 96 + 192 + 192);
}

TEST_F(LevelEndTest, TheVideoButtonPaysOnceTheHouseVideoHasRunToItsEnd) {
    MyCanvasControl* canvas = LoadLevel("Level 40");
    ASSERT_NE(canvas, nullptr);
    game.world.RunFrames(10); // the ads controller loads its video
    Win(15);
    EXPECT_EQ(Gears(), 200);
    Press("VideoBtn");
    // The payout is expected only after the video's full length, so the clock runs one second past
    // it. Life 15 earns two stars on a base of 100, hence 200 for the win and 400 for the video.
    game.Run(services->settings().ads.rewardedSeconds + 1.0f);
    EXPECT_EQ(Gears(), 200 + 400);
    EXPECT_EQ(TextNamed("RewardText")->text, "400 Gear");
}

TEST_F(LevelEndTest, AWeakerReplayKeepsTheStarsAlreadyEarned) {
    LoadLevel("Level 2");
    Win(22);
    EXPECT_EQ(StarFlags("Level 2"), (std::vector<bool>{true, true, true}));
    LoadLevel("Level 2");
    Win(5);
    // The images show this win alone, one star for life 5, while the saved flags keep the three
    // from the first win.
    EXPECT_EQ(StarsShown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(StarFlags("Level 2"), (std::vector<bool>{true, true, true}));
}

TEST_F(LevelEndTest, ALossShowsTheDefeatScreenAndPaysNothing) {
    LoadLevel("Level 4");
    GameControl::GameOver(false);
    EXPECT_TRUE(IsShown(Find("LoseCanvas")));
    EXPECT_FALSE(IsShown(Find("VicCanvas")));
    // The balance can be compared with 0 directly because each test starts on its own new
    // database.
    EXPECT_EQ(Gears(), 0);
    EXPECT_FALSE(stores->levelProgress().IsCompleted("Level 4"));
    EXPECT_FALSE(stores->levelProgress().GetBool("Level 4", "star_1"));
}

// A campaign level has one pause control, the interface's; the end canvas carries none of its own, so the
// two can never disagree about whether the game is paused.
TEST_F(LevelEndTest, TheLevelsOnePauseButtonPausesAndItsResumeResumes) {
    MyCanvasControl* canvas = LoadLevel();
    ASSERT_NE(canvas, nullptr);
    // Tap sends a touch through the input queue to the widget's centre, so an overlay on top would
    // take it; the guide is dismissed before the pause button is tried.
    Tap("TutorialDoneBtn");
    EXPECT_FALSE(IsShown(Find("TutorialOverlay"))) << "the first level's guide steps aside";
    EXPECT_EQ(Find("PauseBtn"), nullptr);
    EXPECT_EQ(Find("PauseCanvas"), nullptr);
    ASSERT_TRUE(GameControl::IsGamePlaying());
    Tap("PauseButton");
    game.world.RunFrames(30);
    EXPECT_TRUE(GameControl::IsGamePaused());
    EXPECT_TRUE(IsShown(Find("PauseMenu")));
    // The end canvas's resume hook resumes a paused game; a second call changes nothing.
    canvas->OnResume();
    EXPECT_TRUE(GameControl::IsGamePlaying());
    canvas->OnResume();
    EXPECT_TRUE(GameControl::IsGamePlaying());
    // Pauses again, since the hook above has already resumed the game and the menu's own button
    // needs a paused one.
    Tap("PauseButton");
    game.world.RunFrames(30);
    Tap("Resume");
    game.world.RunFrames(30);
    EXPECT_TRUE(GameControl::IsGamePlaying());
}

TEST_F(LevelEndTest, TheNextButtonGoesToTheNextLevelButNeverIntoTheLastOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"Level 1", "Level 2"}, {"Level 38", "Level 39"}, {"Level 39", "LevelSelect"}, {"Level 40", "LevelSelect"}};
    for (const auto& [level, target] : cases) {
        SCOPED_TRACE(level);
        MyCanvasControl* canvas = LoadLevel(level);
        ASSERT_NE(canvas, nullptr);
        // Called without a win and with no frames run afterwards: the test reads only the target
        // name, which is set during the call. Level 38 leads to 39, but 39 returns to the level
        // select instead of opening 40.
        canvas->NextLvFc();
        EXPECT_EQ(LoadingControl::_LevelName, target);
    }
}

} // namespace
} // namespace vh
