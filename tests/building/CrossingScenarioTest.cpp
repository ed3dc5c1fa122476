// Through the runner: a tower built on a walkable platform re-routes the creep already crossing it.
#include "core/GameTypes.h"
#include "core/ScenarioRunner.h"
#include "support/ScenarioSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace vh {
namespace {

// Runs a shipped level for a fixed 80 frames and judges it only by the query lines in its log. The
// first and third queries give the creep's route before and after the build, and the second gives
// the tower count.
TEST(CrossingScenarioTest, ACreepOnTheWalkwayGoesAroundTheTowerBuiltInItsWay) {
    ScenarioOptions o = test::ShippedScenario("Crossing Test", 3, "crossing.json");
    o.until = ScenarioOptions::Until::Frames;
    o.frames = 80;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    std::vector<Json> queries = test::LogLines(log.str(), "query");
    // The checks below pick results by position, so a missing or extra query has to stop the test
    // here.
    ASSERT_EQ(queries.size(), 3u);
    const Json& before = queries[0]["result"];
    const Json& after = queries[2]["result"];
    ASSERT_EQ(before.size(), 1u) << "one creep on the walkway";
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(queries[1]["result"], 1) << "the tower was built";
    const Json& oldRoute = before[0]["route"];
    const Json& newRoute = after[0]["route"];
    // Route points are arrays of x, y and z; height is ignored.
    auto passesCentre = [](const Json& route) {
        for (const Json& p : route) {
            if (std::abs(p[0].get<float>()) < 0.1f && std::abs(p[2].get<float>()) < 0.1f)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(passesCentre(oldRoute)) << "the straight route crosses the centre tile";
    EXPECT_FALSE(passesCentre(newRoute)) << "the new route avoids the tower on it";
    // A detour round the tile needs more points than the straight crossing.
    EXPECT_GT(newRoute.size(), oldRoute.size());
    EXPECT_EQ(newRoute.back(), oldRoute.back()) << "and still leaves by the same exit";
}

} // namespace
} // namespace vh
