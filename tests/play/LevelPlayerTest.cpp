// The headless player: it wins the short interface levels by taps alone, and its log replays as a script to
// the same log, byte for byte, so nothing it looked at changed the game.
#include "play/LevelPlayer.h"

#include "support/ScenarioSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace vh {
namespace {

struct PlayCase {
    const char* level;
    PlayStrategy strategy;
    uint64_t seed;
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
    std::ostringstream log;
    std::vector<std::string> progress;
    auto played = PlayLevel(options, log, [&](const std::string& line) { progress.push_back(line); });
    ASSERT_FALSE(played.IsError()) << played.GetError().message;
    const Json& r = played.Value();
    EXPECT_EQ(r["won"], true) << r.dump();
    EXPECT_EQ(r["state"], "Over");
    EXPECT_GT(r["life"].get<int>(), 0);
    EXPECT_GT(r["towersBuilt"].get<int>(), 0);
    ASSERT_GT(r["totalWaves"].get<int>(), 0);
    EXPECT_EQ(r["wavesCleared"], r["totalWaves"]);
    EXPECT_EQ(r["stars"].get<int>(), r["life"].get<int>() < 10 ? 1 : r["life"].get<int>() < 20 ? 2 : 3);
    ASSERT_EQ(progress.size(), r["totalWaves"].get<size_t>());
    EXPECT_EQ(progress.back().rfind("wave " + std::to_string(r["totalWaves"].get<int>()) + "/", 0), 0u)
        << progress.back();

    // The log holds the player's taps and the game's own lines, never a query or a direct operation.
    const std::set<std::string> input = {"UI.Tap", "UI.TapWorld"};
    Json script = Json::array();
    std::set<std::string> tapped;
    for (const Json& line : test::LogLines(log.str())) {
        EXPECT_FALSE(line.contains("query")) << line.dump();
        if (!line.contains("do"))
            continue;
        const std::string op = line["do"].get<std::string>();
        EXPECT_TRUE(input.count(op)) << line.dump();
        if (op == "UI.Tap")
            tapped.insert(line["args"][0].get<std::string>());
        script.push_back({{"frame", line["frame"]}, {"do", op}, {"args", line["args"]}});
    }
    EXPECT_TRUE(tapped.count("HUD/SpawnButton"));
    EXPECT_TRUE(std::any_of(tapped.begin(), tapped.end(),
                            [](const std::string& t) { return t.rfind("BuildBar/BuildButton", 0) == 0; }));

    ScenarioOptions replay = test::ShippedScenario(c.level, c.seed, "");
    replay.script = script;
    std::ostringstream replayLog;
    auto replayed = RunScenario(replay, replayLog);
    ASSERT_FALSE(replayed.IsError()) << replayed.GetError().message;
    EXPECT_EQ(replayed.Value()["won"], true);
    EXPECT_EQ(replayed.Value()["life"], r["life"]);
    EXPECT_EQ(replayed.Value()["frames"], r["frames"]);
    EXPECT_EQ(replayed.Value()["resources"], r["resources"]);
    EXPECT_TRUE(replayLog.str() == log.str()) << "the replay's log differs from the player's";
}

INSTANTIATE_TEST_SUITE_P(ShortLevels, LevelPlayerTest,
                         ::testing::Values(PlayCase{"Play Test", PlayStrategy::Saver, 3},
                                           PlayCase{"Play Test Touch", PlayStrategy::Greedy, 5}),
                         [](const ::testing::TestParamInfo<PlayCase>& p) {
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
    EXPECT_NE(bad.GetError().message.find("'lucky'"), std::string::npos);
}

} // namespace
} // namespace vh
