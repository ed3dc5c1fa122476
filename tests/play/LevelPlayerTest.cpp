// The headless player: it wins the short interface levels by taps alone, and its log replays as a script to
// the same log, byte for byte, so nothing it looked at changed the game.
#include "play/LevelPlayer.h"

#include "../platform/store/StoreTestSupport.h"
#include "meta/MetaServices.h"
#include "platform/store/DataFolder.h"
#include "support/ScenarioSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace vh {
namespace {

// Plays whole levels and checks the result, the log and the way errors are reported. The main test
// lets PlayLevel win a level, turns the logged taps into a script and gives that to RunScenario
// with the same level and seed, which must end with an identical log. The other tests cover a
// player whose steps are refused, a level without the interface and the parsing of strategy names.
// The data folder and the meta services are global state, which the main test redirects and puts
// back at its end.
struct PlayCase {
    const char* level;
    PlayStrategy strategy;
    uint64_t seed;
    // Gears a star is worth on the level-end screen; 0 for a level without that screen.
    int gearsPerStar;
};

class LevelPlayerTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(LevelPlayerTest, WinsByTapsAloneAndItsLogReplaysAsAScript) {
    const PlayCase c = GetParam();
    GameContentRegistry();
    PlayOptions options;
    options.level = c.level;
    options.seed = c.seed;
    options.strategy = c.strategy;
    options.contentDirectory = std::string(VH_SOURCE_DIR) + "/content";
    // The play keeps its stars and gears on a save of its own: the player's data folder is never opened.
    test::ScratchFolder home;
    SetDataDirOverride(home.path());
    // The services are dropped once the folder is overridden, so none made earlier carries its
    // state into the play.
    MetaServices::Reset();
    std::ostringstream log;
    std::vector<std::string> progress;
    auto played = PlayLevel(options, log, [&](const std::string& line) { progress.push_back(line); });
    // A failed ASSERT returns from the test, so the clean-up sits in a destructor. clear is
    // declared after home and is destroyed first: the override is gone before the scratch folder
    // is.
    struct ClearOverride {
        ~ClearOverride() {
            MetaServices::Reset();
            SetDataDirOverride({});
        }
    } clear;
    ASSERT_FALSE(played.IsError()) << played.GetError().message;
    // The play works in a folder of its own under the temporary directory, so the override's
    // folder stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    // The process id keeps folders of other test processes from being counted as left behind.
    const std::string own = "vornhald-play-" + std::to_string(getpid()) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        EXPECT_NE(entry.path().filename().string().rfind(own, 0), 0u) << entry.path() << " was left behind";
    const Json& r = played.Value();
    EXPECT_EQ(r["won"], true) << r.dump();
    EXPECT_EQ(r["state"], "Over");
    EXPECT_GT(r["life"].get<int>(), 0);
    EXPECT_GT(r["towersBuilt"].get<int>(), 0);
    ASSERT_GT(r["totalWaves"].get<int>(), 0);
    EXPECT_EQ(r["wavesCleared"], r["totalWaves"]);
    // Less than 10 life gives one star, less than 20 two, otherwise three: 14 life on Level 1
    // would give 2 stars and 2 * 20 = 40 gears.
    EXPECT_EQ(r["stars"].get<int>(), r["life"].get<int>() < 10 ? 1 : r["life"].get<int>() < 20 ? 2 : 3);
    EXPECT_EQ(r["endScreen"], c.gearsPerStar > 0);
    EXPECT_EQ(r["gears"].get<int>(), r["stars"].get<int>() * c.gearsPerStar);
    // One progress line for each wave; the last starts with the number of the final wave.
    ASSERT_EQ(progress.size(), r["totalWaves"].get<size_t>());
    EXPECT_EQ(progress.back().rfind("wave " + std::to_string(r["totalWaves"].get<int>()) + "/", 0), 0u)
        << progress.back();

    // The log holds the player's taps and the game's own lines, never a query or a direct operation.
    const std::set<std::string> input = {"UI.Tap", "UI.TapWorld"};
    Json script = Json::array();
    std::set<std::string> tapped;
    for (const Json& line : test::LogLines(log.str())) {
        EXPECT_FALSE(line.contains("query")) << line.dump();
        // Lines without "do" are the game's own and are no input for the replay.
        if (!line.contains("do"))
            continue;
        const std::string op = line["do"].get<std::string>();
        EXPECT_TRUE(input.count(op)) << line.dump();
        if (op == "UI.Tap")
            tapped.insert(line["args"][0].get<std::string>());
        // Only frame, operation and arguments go into the script; the frame makes the replay tap
        // at the same moment.
        script.push_back({{"frame", line["frame"]}, {"do", op}, {"args", line["args"]}});
    }
    EXPECT_TRUE(tapped.count("HUD/SpawnButton"));
    EXPECT_TRUE(std::any_of(tapped.begin(), tapped.end(),
                            [](const std::string& t) { return t.rfind("BuildBar/BuildButton", 0) == 0; }));

    // The replay's stars go to the scratch folder, not to whoever runs the tests.
    ScenarioOptions replay = test::ShippedScenario(c.level, c.seed, "");
    replay.script = script;
    std::ostringstream replayLog;
    auto replayed = RunScenario(replay, replayLog);
    ASSERT_FALSE(replayed.IsError()) << replayed.GetError().message;
    EXPECT_EQ(replayed.Value()["won"], true);
    EXPECT_EQ(replayed.Value()["life"], r["life"]);
    EXPECT_EQ(replayed.Value()["frames"], r["frames"]);
    EXPECT_EQ(replayed.Value()["resources"], r["resources"]);
    // Compared inside EXPECT_TRUE, so a mismatch prints the short message and not both logs.
    EXPECT_TRUE(replayLog.str() == log.str()) << "the replay's log differs from the player's";
}

INSTANTIATE_TEST_SUITE_P(ShortLevels, LevelPlayerTest,
                         ::testing::Values(PlayCase{"Level 1", PlayStrategy::Saver, 3, 20},
                                           PlayCase{"Level 2", PlayStrategy::Greedy, 5, 22}),
                         [](const ::testing::TestParamInfo<PlayCase>& p) {
                             // Test names may hold only letters, digits and underscores, so the
                             // space in "Level 1" is replaced.
                             std::string name = std::string(p.param.level) + "_" + PlayStrategyName(p.param.strategy);
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

// A player that answers with what it is told to, for the runner's checks of a player's steps.
class CannedPlayer final : public ScenarioPlayer {
public:
    explicit CannedPlayer(Json steps) : steps_(std::move(steps)) {}
    // The state passed in is ignored: the same steps come back at each call.
    ErrorOr<Json> Decide(const Json&) override { return steps_; }

private:
    Json steps_;
};

TEST(LevelPlayerTest, TheRunnerRefusesAPlayersBadStepsNamingTheFrame) {
    const struct {
        Json steps;
        const char* message;
    } cases[] = {
        {Json::array({{{"do", "Nowhere.Go"}}}), "unknown operation 'Nowhere.Go'"},
        {Json{{"do", "UI.Tap"}}, "steps come as a list"},
        {Json::array({{{"do", "UI.Tap"}, {"args", Json::array({"NoSuchButton"})}}}), "NoSuchButton"},
    };
    for (const auto& c : cases) {
        CannedPlayer player(c.steps);
        ScenarioOptions o = test::ShippedScenario("Empty", 0, "");
        o.player = &player;
        // The run would end after 5 frames by itself; the error must come earlier, at frame 0, the
        // first time the player is asked.
        o.until = ScenarioOptions::Until::Frames;
        o.frames = 5;
        std::ostringstream log;
        auto r = RunScenario(o, log);
        ASSERT_TRUE(r.IsError()) << c.steps.dump();
        EXPECT_NE(r.GetError().message.find("player, frame 0"), std::string::npos) << r.GetError().message;
        EXPECT_NE(r.GetError().message.find(c.message), std::string::npos) << r.GetError().message;
    }
}

TEST(LevelPlayerTest, ALevelWithoutTheInterfaceIsRefusedByName) {
    GameContentRegistry();
    PlayOptions options;
    options.level = "Spine Test";
    options.contentDirectory = std::string(VH_SOURCE_DIR) + "/content";
    std::ostringstream log;
    // No progress callback is given, and the level must be refused with a message that says why.
    auto r = PlayLevel(options, log, {});
    ASSERT_TRUE(r.IsError());
    EXPECT_NE(r.GetError().message.find("no HUD"), std::string::npos) << r.GetError().message;
}

TEST(LevelPlayerTest, StrategyNamesRoundTrip) {
    for (PlayStrategy s : AllPlayStrategies()) {
        auto parsed = ParsePlayStrategy(PlayStrategyName(s));
        ASSERT_FALSE(parsed.IsError());
        EXPECT_EQ(parsed.Value(), s);
    }
    auto bad = ParsePlayStrategy("lucky");
    ASSERT_TRUE(bad.IsError());
    // The message must quote the rejected name.
    EXPECT_NE(bad.GetError().message.find("'lucky'"), std::string::npos);
}

} // namespace
} // namespace vh
