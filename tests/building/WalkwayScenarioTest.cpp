// Through the runner: on a walkable platform a tower that would cut the last route is refused.
#include "core/ScenarioRunner.h"
#include "support/GameWorld.h"
#include "support/ScenarioSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace vh {
namespace {

TEST(WalkwayScenario, TowerCuttingTheLastRouteIsRefused) {
    ScenarioOptions o = test::ShippedScenario("Walkway Test", 3, "walkway.json");
    o.until = ScenarioOptions::Until::Time;
    o.time = 1.0f;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;

    std::vector<Json> routes;
    Json check, count;
    for (const Json& j : test::LogLines(log.str(), "query")) {
        if (j.value("query", "") == "PlatformTD.GetSubPathPath")
            routes.push_back(j["result"]);
        else if (j.value("query", "") == "BuildManager.CheckBuildPoint")
            check = j["result"];
        else if (j.value("query", "") == "BuildManager.GetTowerCount")
            count = j["result"];
    }
    ASSERT_EQ(routes.size(), 3u);
    // Straight through the centre cell, before and after the two side cells are built on.
    const Json straight = Json::parse("[[-1.5,0.5,0.0],[0.0,0.5,0.0],[1.5,0.5,0.0]]");
    EXPECT_EQ(routes[0], straight);
    EXPECT_EQ(routes[1], straight);
    EXPECT_EQ(check["status"], "Blocked");
    // The third tower was not placed and the route is unchanged.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(routes[2], straight);
    EXPECT_EQ(summary.Value()["resources"], Json::parse("[110,10]"));
}

} // namespace
} // namespace vh
