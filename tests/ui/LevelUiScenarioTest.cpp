// Through the scenario runner with taps only: the play-test level played as a player does, read back
// from the queries and the hub events in the log.
#include "core/ScenarioRunner.h"
#include "support/GameWorld.h"
#include "support/ScenarioSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace vh {
namespace {

struct Played {
    std::vector<Json> queries;
    std::vector<std::string> events;
    std::string log;
};

Played Play(const std::string& script, float seconds) {
    ScenarioOptions o = test::ShippedScenario("Play Test", 3, script);
    o.until = ScenarioOptions::Until::Time;
    o.time = seconds;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    EXPECT_FALSE(summary.IsError()) << (summary.IsError() ? summary.GetError().message : "");
    Played run;
    run.log = log.str();
    for (const Json& j : test::LogLines(run.log)) {
        if (j.contains("query"))
            run.queries.push_back(j);
        if (j.contains("event"))
            run.events.push_back(j["event"].get<std::string>());
        EXPECT_FALSE(j.contains("error")) << j.dump();
    }
    return run;
}

// The results of one query in log order.
std::vector<Json> Results(const Played& run, const std::string& query) {
    std::vector<Json> out;
    for (const Json& q : run.queries)
        if (q["query"] == query)
            out.push_back(q["result"]);
    return out;
}

bool Raised(const Played& run, const std::string& event) {
    return std::find(run.events.begin(), run.events.end(), event) != run.events.end();
}

TEST(LevelUiScenarioTest, TapsSelectATowerDeselectOnGroundAndOpenTheBuildMenu) {
    Played run = Play("levelui_select.json", 4.0f);
    std::vector<Json> bar = Results(run, "UIBuildButton.GetState");
    ASSERT_EQ(bar.size(), 5u);
    // Opened on the platform with the buildable towers, then closed by the build.
    EXPECT_TRUE(bar[0]["on"].get<bool>());
    EXPECT_EQ(bar[0]["status"], 1);
    EXPECT_GE(bar[0]["buttons"].size(), 2u);
    EXPECT_FALSE(bar[1]["on"].get<bool>());
    EXPECT_EQ(Results(run, "BuildManager.GetTowerCount").front(), 1);
    EXPECT_TRUE(Raised(run, "OnTowerConstructing"));

    std::vector<Json> selected = Results(run, "UIMainControl.GetSelectedTower");
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0]["name"], "Cannon");
    EXPECT_TRUE(selected[1].is_null());
    std::vector<Json> view = Results(run, "UITowerView.GetState");
    EXPECT_TRUE(view[0]["on"].get<bool>());
    EXPECT_EQ(view[0]["name"], "Cannon");
    EXPECT_FALSE(view[1]["on"].get<bool>());
    // The tap on the tower closed the bar; the tap on the free tile opened it again.
    EXPECT_FALSE(bar[2]["on"].get<bool>());
    EXPECT_TRUE(bar[3]["on"].get<bool>());
    EXPECT_EQ(bar[3]["status"], 1);
    // Bare ground still reaches the bar, with its status and no tower to offer.
    EXPECT_EQ(bar[4]["status"], 0);
    EXPECT_TRUE(bar[4]["buttons"].empty());
}

TEST(LevelUiScenarioTest, ALevelsActionsDoneByTapsOnly) {
    // The perk menu and the pause panel hold game time still, so the steps from the menu on go by frame.
    Played run = Play("levelui_play.json", 11.5f);
    EXPECT_EQ(run.log, Play("levelui_play.json", 11.5f).log) << "same seed and taps, same log";
    EXPECT_TRUE(Raised(run, "OnNewWave"));

    // Built from the bar, then upgraded along the first branch.
    EXPECT_EQ(Results(run, "BuildManager.GetTowerCount").front(), 1);
    std::vector<Json> view = Results(run, "UITowerView.GetState");
    ASSERT_EQ(view.size(), 3u);
    EXPECT_EQ(view[0]["name"], "Spire");
    EXPECT_NE(view[0]["upgrade1"], view[0]["upgrade2"]) << "each option shows its own price";
    EXPECT_TRUE(Raised(run, "OnTowerUpgrading"));
    EXPECT_EQ(view[1]["name"], "Frost Spire");
    EXPECT_EQ(view[1]["priority"], "Target: Nearest");
    EXPECT_EQ(view[2]["priority"], "Target: Weakest");
    // Sold.
    EXPECT_TRUE(Raised(run, "OnTowerSold"));
    std::vector<Json> field = Results(run, "Unit.GetUnitList");
    ASSERT_EQ(field.size(), 1u);
    for (const Json& u : field[0])
        EXPECT_NE(u["kind"], "tower") << u.dump();
    // The ability went off at the tapped point.
    EXPECT_TRUE(Raised(run, "OnAbilityActivated"));

    std::vector<Json> perks = Results(run, "UIPerkMenu.GetState");
    ASSERT_EQ(perks.size(), 3u);
    EXPECT_TRUE(perks[0]["on"].get<bool>());
    EXPECT_EQ(perks[1]["name"], "Sharpened Rounds");
    EXPECT_FALSE(perks[1]["requirement"].get<std::string>().empty()) << "an unavailable perk says why";
    EXPECT_EQ(perks[2]["purchase"], "Purchased");
    EXPECT_TRUE(Raised(run, "OnPerkPurchased"));

    std::vector<Json> state = Results(run, "UIMainControl.GetState");
    ASSERT_EQ(state.size(), 3u);
    EXPECT_FALSE(state[0]["perkMenu"].get<bool>());
    EXPECT_FALSE(state[0]["paused"].get<bool>());
    EXPECT_TRUE(state[1]["paused"].get<bool>());
    EXPECT_TRUE(state[1]["pausePanel"].get<bool>());
    EXPECT_FALSE(state[2]["paused"].get<bool>());
}

} // namespace
} // namespace vh
