// A small two-route level played through the scenario runner: lost without help, won with a life gain,
// and the same log on every run with one seed.
#include "core/GameTypes.h"
#include "core/ScenarioRunner.h"
#include "support/ScenarioSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace vh {
namespace {

// Each test plays a level under a script and judges the run by its summary and its log. WavesRun
// fixes everything but the script, so the outcomes differ only through what the script does. The
// content registry is fetched before a scenario is run. Two tests check exact figures for defeat
// and victory, and the last plays each script twice and compares the results as text.
ScenarioOptions WavesRun(const char* script) {
    return test::ShippedScenario("Waves Test", 7, script);
}

TEST(WaveScenarioTest, WithoutHelpTheLevelIsLostToArrivingCreeps) {
    GameContentRegistry();
    std::ostringstream log;
    auto summary = RunScenario(WavesRun("waves_defeat.json"), log);
    // Stops the test here, since Value is only meaningful for a run that succeeded.
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    const Json& s = summary.Value();
    EXPECT_EQ(s["state"], "Over");
    EXPECT_EQ(s["won"], false);
    EXPECT_EQ(s["life"], 0);
    // The level starts with 6 lives and each arrival costs one, so the sixth ends it while the
    // seventh creep has spawned but not arrived.
    EXPECT_EQ(s["creepsArrived"], 6);
    EXPECT_EQ(s["creepsSpawned"], 7);
    EXPECT_EQ(s["waveReached"], 3);
    std::vector<Json> queries = test::LogLines(log.str(), "query");
    // Fatal on a mismatch because the checks below index all four entries.
    ASSERT_EQ(queries.size(), 4u);
    EXPECT_EQ(queries[0]["result"], 0);
    EXPECT_EQ(queries[1]["result"], 2) << "both creeps of the first wave walk";
    EXPECT_NEAR(queries[2]["result"].get<double>(), 5.0, 0.05) << "wave 2 started at 6 s";
    EXPECT_EQ(queries[3]["result"], 2);
    const std::string text = log.str();
    // Each text only has to occur somewhere in the log; their order is not checked.
    for (const char* line : {"spawning wave1", "Runner-North-0-0", "wave 1 has done spawning", "wave1 is cleared",
                             "Runner-South-2-1", "spawning wave3"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(WaveScenarioTest, WithALifeGainEveryWaveIsClearedAndTheLevelWon) {
    GameContentRegistry();
    std::ostringstream log;
    auto summary = RunScenario(WavesRun("waves_victory.json"), log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    const Json& s = summary.Value();
    EXPECT_EQ(s["won"], true);
    EXPECT_EQ(s["life"], 4) << "6 + 5 - 7 arrivals";
    // All 7 creeps arrived and none was killed, so a wave also counts as cleared when its creeps
    // reach the end.
    EXPECT_EQ(s["wavesCleared"], 3);
    EXPECT_EQ(s["creepsSpawned"], 7);
    EXPECT_EQ(s["resources"][0], 110) << "the first wave's reward";
}

TEST(WaveScenarioTest, OneSeedGivesTheSameLogEveryRun) {
    GameContentRegistry();
    for (const char* script : {"waves_defeat.json", "waves_victory.json"}) {
        std::ostringstream first, second;
        auto a = RunScenario(WavesRun(script), first);
        auto b = RunScenario(WavesRun(script), second);
        ASSERT_FALSE(a.IsError()) << a.GetError().message;
        ASSERT_FALSE(b.IsError()) << b.GetError().message;
        // The whole text is compared, so a clock time or memory address written to the log would
        // fail the test.
        EXPECT_EQ(first.str(), second.str()) << script;
        EXPECT_EQ(a.Value().dump(), b.Value().dump()) << script;
    }
}

} // namespace
} // namespace vh
