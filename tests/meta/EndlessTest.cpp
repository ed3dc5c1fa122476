// The endless result panels: the wave reached, the best wave kept and submitted, the randomised reward and
// its video doubling that never grows, the saved-counter panel and the screenshot share.
#include "meta/EndLessControl.h"
#include "meta/KeySave.h"
#include "meta/MetaFixture.h"
#include "platform/render/ScreenCapture.h"
#include "platform/services/GameServices.h"
#include "platform/services/Services.h"
#include "platform/store/LocalLeaderboard.h"
#include "waves/SpawnManager.h"

namespace vh {
namespace {

// Drives the endless level to its end and checks what the result panels show, save and pay.
// `EndRunAt` is the common path: it stores a best wave, loads the scene, sets the spawner's wave
// id, shows the panel and hands back its control. That order matters, because the panel must find
// the stored best and the wave id in place when it appears. The tests then read the outcome from
// the save, the scene's texts and the leaderboard table. Wave ids start at 0, while the wave shown
// is the id plus one.
class EndlessTest : public test::MetaFixture {
protected:
    // The run ends on wave id `waveId`; the result panel then appears.
    EndLessControl* EndRunAt(int waveId, std::optional<int> storedBest) {
        // An empty optional leaves the saved best as it was; a 0 is written like any other value.
        if (storedBest) {
            EXPECT_FALSE(save().Save(*storedBest, "KeyHighScore").IsError());
        }
        game.Load("Level 05 EndLess");
        game.world.RunFrames(2);
        // The ASSERT macros need a function that returns void, so this helper records the failure
        // and then guards the pointer itself.
        EXPECT_NE(SpawnManager::instance, nullptr);
        if (SpawnManager::instance)
            SpawnManager::instance->currentWaveID = waveId;
        SetShown(Find("EndlessPanel"), true);
        game.world.RunFrames(1);
        return game.world.FindObjectOfType<EndLessControl>();
    }
    std::vector<LeaderboardEntry> Board() {
        LocalLeaderboard board(stores->database());
        auto entries = board.Entries(services->settings().gameServices.leaderboardAndroid);
        EXPECT_FALSE(entries.IsError());
        return entries.IsError() ? std::vector<LeaderboardEntry>{} : entries.Value();
    }
};

TEST_F(EndlessTest, TheBestWaveIsKeptShownAndSubmitted) {
    struct Case {
        const char* name;
        int waveId;
        std::optional<int> stored;
        int best;
        bool newBest;
    };
    const Case cases[] = {
        {"a run ending on the first wave", 0, 0, 1, true},
        {"below the stored best", 6, 12, 12, false},
        {"equal to the stored best counts as new", 11, 12, 12, true},
        {"above it", 14, 12, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gears add up from case to case in the same save, so the reward is taken as a difference.
        int before = Gears();
        EndLessControl* panel = EndRunAt(c.waveId, c.stored);
        ASSERT_NE(panel, nullptr);
        int wave = c.waveId + 1;
        EXPECT_EQ(panel->Score, wave);
        EXPECT_EQ(panel->HighScore, c.best);
        EXPECT_EQ(SavedInt("KeyHighScore"), c.best);
        EXPECT_EQ(IsShown(Find("BestTag")), c.newBest);
        EXPECT_EQ(TextNamed("TextBest")->text, "Best wave\n" + std::to_string(c.best));
        EXPECT_EQ(TextNamed("TextWave")->text, "Current wave\n" + std::to_string(wave));
        int reward = Gears() - before;
        // The reward is the wave times a whole factor from 3 to 6: wave 7 may pay 21, 28, 35 or
        // 42, and the remainder check rejects the values between.
        EXPECT_GE(reward, 3 * wave);
        EXPECT_LE(reward, 6 * wave);
        EXPECT_EQ(reward % wave, 0);
        EXPECT_EQ(TextNamed("TextGear")->text, std::to_string(reward));
        // The board keeps the best submitted, which is the best wave, not this run's.
        std::vector<LeaderboardEntry> board = Board();
        ASSERT_EQ(board.size(), 1u);
        EXPECT_GE(board[0].score, c.best);
    }
}

TEST_F(EndlessTest, EachVideoPaysTwiceTheRunsRewardAndNeverMore) {
    EndLessControl* panel = EndRunAt(6, 12);
    ASSERT_NE(panel, nullptr);
    int reward = panel->runReward();
    ASSERT_EQ(Gears(), reward);
    panel->sceneObject().SendMessage("X2ScoreReward");
    // With a run reward of 28 the balance goes 28, 84, 140. Each video adds 56 and the label stays
    // at 56, because the doubling starts from the run's reward and not from the last payout.
    EXPECT_EQ(Gears(), reward + 2 * reward);
    EXPECT_EQ(TextNamed("TextGear")->text, std::to_string(2 * reward));
    panel->sceneObject().SendMessage("X2ScoreReward");
    EXPECT_EQ(Gears(), reward + 4 * reward) << "a second video pays the same as the first";
    EXPECT_EQ(TextNamed("TextGear")->text, std::to_string(2 * reward));
}

TEST_F(EndlessTest, TheScorePanelPaysTheSavedCounterAndSharesTheScreen) {
    ASSERT_FALSE(save().Save(5, "Gear").IsError());
    EndRunAt(9, 0);
    EXPECT_EQ(TextNamed("ScoreWave")->text, "10");
    // Wave 10 gives 20, two gears a wave, and the 5 saved before the run make 25.
    EXPECT_EQ(TextNamed("ScoreGear")->text, "You Got: 20");
    EXPECT_EQ(SavedInt("Gear"), 25);

    auto* score = game.world.FindObjectOfType<ScoreEndless>();
    ASSERT_NE(score, nullptr);
    services->share = std::make_unique<FileShareSheet>(folder / "shared");
    // Headless there is nothing on screen: the share says so and writes nothing.
    score->ShareFB();
    game.world.RunFrames(2);
    EXPECT_EQ(score->sharedTo(), "");
    RgbImage frame;
    frame.width = 4;
    frame.height = 2;
    frame.rgb.assign(4 * 2 * 3, 200);
    // The lambda holds its own copy of the frame, so the source does not depend on this local
    // variable.
    ScreenCapture::Of(game.world).SetSource([frame] { return frame; });
    score->ShareFB();
    game.world.RunFrames(2);
    ASSERT_NE(score->sharedTo(), "");
    EXPECT_TRUE(std::filesystem::exists(score->sharedTo()));
    EXPECT_EQ(std::filesystem::path(score->sharedTo()).parent_path(), folder / "shared");
}

TEST_F(EndlessTest, WithoutTheSavedCounterTheScorePanelOnlyShows) {
    ASSERT_FALSE(save().Exists("Gear"));
    EndRunAt(0, 0);
    EXPECT_FALSE(save().Exists("Gear"));
    auto* score = game.world.FindObjectOfType<ScoreEndless>();
    ASSERT_NE(score, nullptr);
    // Wave 1 is still announced as 2 gears although nothing is paid: the missing key stops the
    // payment, not the text.
    EXPECT_EQ(TextNamed("ScoreGear")->text, "You Got: 2");
}

} // namespace
} // namespace vh
