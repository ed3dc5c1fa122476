// The level's statistics: every tower hit and kill is counted to the tower that fired, what the player
// spent and the life lost in each wave add up to what the level's events say.
#include "support/ScenarioSupport.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

TEST(LevelStatsTest, TheFiguresAddUpToTheLevelsOwnEvents) {
    // A level whose own towers do the shooting; it has no level interface, so the counting is started here.
    ScenarioOptions o = test::ShippedScenario("Defence Test", 5, "defence.json");
    o.script.insert(o.script.begin(), Json{{"frame", 0}, {"do", "LevelStats.Begin"}});
    o.script.push_back({{"at", 16.0}, {"query", "LevelStats.Get"}});
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;

    Json stats;
    int lifeLost = 0;
    int spentGold = 0;
    int damagedCreeps = 0;
    for (const Json& line : test::LogLines(log.str())) {
        // What happened after the page was read is not on it.
        if (!stats.is_null())
            break;
        if (line.value("query", "") == "LevelStats.Get")
            stats = line["result"];
        if (line.value("event", "") == "OnLife" && line["args"][0].get<int>() < 0)
            lifeLost -= line["args"][0].get<int>();
        if (line.value("event", "") == "OnResource" && line["args"][0][0].get<int>() < 0)
            spentGold -= line["args"][0][0].get<int>();
        if (line.value("event", "") == "OnUnitDamaged")
            ++damagedCreeps;
    }
    ASSERT_FALSE(stats.is_null());
    int lifeInStats = 0;
    for (const auto& [wave, lost] : stats["lifeLost"].items())
        lifeInStats += lost.get<int>();
    EXPECT_EQ(lifeInStats, lifeLost);
    ASSERT_FALSE(stats["spent"].empty());
    EXPECT_EQ(stats["spent"][0].get<int>(), spentGold);
    int kills = 0;
    float damage = 0.0f;
    for (const Json& t : stats["towers"]) {
        kills += t["kills"].get<int>();
        damage += t["damage"].get<float>();
    }
    EXPECT_GT(damage, 0.0f) << "the towers hit: " << stats.dump();
    EXPECT_GE(kills, 1);
    EXPECT_LE(kills, summary.Value()["creepsDestroyed"].get<int>()) << "abilities kill too, towers no more than all";
    EXPECT_GT(damagedCreeps, 0);
    EXPECT_EQ(stats["lines"].size(), std::max<size_t>(1, stats["towers"].size()) + 3);
}

// Creeps still arriving once the last wave has started count to that wave, never to one past the list.
TEST(LevelStatsTest, LifeLostAfterTheLastWaveStartedCountsToTheLastWave) {
    ScenarioOptions o = test::ShippedScenario("Level 1", 2, "");
    o.script = Json::parse(R"([
        {"at": 0.2, "do": "UI.Tap", "args": ["TutorialDoneBtn"]},
        {"at": 0.5, "do": "UI.Tap", "args": ["HUD/SpawnButton"]},
        {"at": 119.0, "query": "LevelStats.Get"},
        {"at": 119.0, "query": "SpawnManager.GetTotalWaveCount"}
    ])");
    o.until = ScenarioOptions::Until::Time;
    o.time = 120.0f;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    Json stats;
    int total = 0;
    for (const Json& line : test::LogLines(log.str(), "query")) {
        if (line["query"] == "LevelStats.Get")
            stats = line["result"];
        else
            total = line["result"].get<int>();
    }
    ASSERT_GT(total, 0);
    ASSERT_FALSE(stats["lifeLost"].empty()) << "an undefended level loses life";
    for (const auto& [wave, lost] : stats["lifeLost"].items())
        EXPECT_LE(std::stoi(wave), total) << stats.dump();
}

} // namespace
} // namespace vh
