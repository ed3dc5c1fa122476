// The scenario runner: replays are byte-identical, steps run when due, bad scripts stop with the step named.
#include "core/ScenarioRunner.h"

#include "support/GameWorld.h"
#include "support/ScenarioSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace vh {
namespace {

ScenarioOptions SpineRun() {
    return test::ShippedScenario("Spine Test", 42, "spine.json");
}

TEST(ScenarioRunnerTest, SameSceneSeedAndScriptGiveAByteIdenticalLog) {
    GameContentRegistry();
    std::ostringstream first, second;
    auto a = RunScenario(SpineRun(), first);
    auto b = RunScenario(SpineRun(), second);
    ASSERT_FALSE(a.IsError()) << a.GetError().message;
    ASSERT_FALSE(b.IsError()) << b.GetError().message;
    EXPECT_EQ(first.str(), second.str());
    EXPECT_EQ(a.Value().dump(), b.Value().dump());
    EXPECT_GT(first.str().size(), 200u);
}

TEST(ScenarioRunnerTest, StepsRunWhenDueAndTheSummaryReportsTheOutcome) {
    GameContentRegistry();
    std::ostringstream log;
    auto summary = RunScenario(SpineRun(), log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    std::vector<Json> lines = test::LogLines(log.str());
    std::vector<Json> queries, lifeEvents;
    for (const Json& l : lines) {
        if (l.contains("query"))
            queries.push_back(l);
        if (l.value("event", "") == "OnLife")
            lifeEvents.push_back(l);
    }
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[0]["result"], 5);
    EXPECT_EQ(queries[0]["frame"], 0) << "frame 0 runs before the first frame";
    EXPECT_EQ(queries[1]["result"], Json::array({150, 10}));
    EXPECT_GE(queries[1]["time"].get<double>(), 1.0);
    // 5 + 2 = 7 life; regeneration (0.25/s, capped at 8) adds 1 after 4 s of game time.
    EXPECT_EQ(queries[2]["result"], 8);
    ASSERT_FALSE(lifeEvents.empty());
    EXPECT_EQ(lifeEvents[0]["args"], Json::array({2}));
    const Json& s = summary.Value();
    EXPECT_EQ(s["state"], "Over");
    EXPECT_EQ(s["won"], true);
    EXPECT_EQ(s["scene"], "Spine Test");
    EXPECT_EQ(s["resources"][1], 5);
}

TEST(ScenarioRunnerTest, BadScriptsAreRefusedNamingTheStep) {
    GameContentRegistry();
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {R"([{"at": 1, "do": "GameControl.Explode"}])", "step 0: unknown operation 'GameControl.Explode'"},
        {R"([{"at": 1, "query": "GameControl.GainLife"}])", "step 0: unknown query 'GameControl.GainLife'"},
        {R"([{"do": "GameControl.PauseGame"}])", "step 0: a step needs \"at\""},
        {R"([{"at": 0}, {"frame": -2, "do": "GameControl.PauseGame"}])", "step 1: \"frame\" must be"},
        {R"([{"frame": 1, "do": "GameControl.GainLife", "args": ["lots"]}])",
         "step 0 (GameControl.GainLife): argument 1: expected a whole number"},
        {R"([{"frame": 1, "do": "GameControl.GainLife", "args": []}])", "expected 1 argument(s), got 0"},
        {R"([{"frame": 1, "key": "NoSuchKey"}])", "step 0: unknown key 'NoSuchKey'"},
        {R"({"at": 1})", "a script is a JSON list of steps"},
    };
    for (const Case& c : cases) {
        ScenarioOptions o = SpineRun();
        o.script = Json::parse(c.script);
        o.until = ScenarioOptions::Until::Frames;
        o.frames = 5;
        std::ostringstream log;
        auto result = RunScenario(o, log);
        ASSERT_TRUE(result.IsError()) << c.script;
        EXPECT_NE(result.GetError().message.find(c.expected), std::string::npos)
            << c.script << " -> " << result.GetError().message;
    }
    ScenarioOptions missing = SpineRun();
    missing.scene = "No Such Level";
    std::ostringstream log;
    auto result = RunScenario(missing, log);
    ASSERT_TRUE(result.IsError());
    EXPECT_NE(result.GetError().message.find("No Such Level"), std::string::npos);
}

} // namespace
} // namespace vh
