// Through the runner on a walkable walkway: the route band shows the current way and follows a tower that
// changes it, a tile being chosen previews the way around it, and a tile that would cut the last way shows
// its cross when checked by a tap instead of a preview.
#include "core/ScenarioRunner.h"
#include "support/ScenarioSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace vh {
namespace {

// The band lies on the pad, so its points are the route's on the ground plan.
bool SamePlan(const Json& band, const Json& route) {
    if (band.size() != route.size())
        return false;
    for (size_t i = 0; i < band.size(); ++i)
        if (std::abs(band[i][0].get<float>() - route[i][0].get<float>()) > 1e-3f ||
            std::abs(band[i][2].get<float>() - route[i][2].get<float>()) > 1e-3f)
            return false;
    return true;
}

bool PassesCentre(const Json& points) {
    for (const Json& p : points)
        if (std::abs(p[0].get<float>()) < 0.1f && std::abs(p[2].get<float>()) < 0.1f)
            return true;
    return false;
}

TEST(FieldRouteMarkerTest, TheBandFollowsTheRouteAndATileBeingChosenPreviewsTheWayAroundIt) {
    ScenarioOptions o = test::ShippedScenario("Walkway Test", 3, "field-route.json");
    o.until = ScenarioOptions::Until::Time;
    o.time = 0.6f;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    std::vector<Json> q;
    for (const Json& j : test::LogLines(log.str(), "query"))
        q.push_back(j["result"]);
    ASSERT_EQ(q.size(), 11u);

    const Json& straight = q[0];
    ASSERT_TRUE(PassesCentre(straight));
    ASSERT_EQ(q[1].size(), 1u) << "one band for the walkway's one crossing";
    EXPECT_TRUE(SamePlan(q[1][0]["route"], straight)) << q[1].dump();
    EXPECT_GT(q[1][0]["route"][0][1].get<float>(), straight[0][1].get<float>()) << "on the pad's top, not in it";
    EXPECT_TRUE(q[1][0]["preview"].empty());

    // Choosing the centre tile: the way a tower there would leave the creeps, from the same entry to the same exit.
    EXPECT_EQ(q[2]["status"], "Available");
    const Json& preview = q[3][0]["preview"];
    ASSERT_GE(preview.size(), 2u);
    EXPECT_FALSE(PassesCentre(preview));
    EXPECT_TRUE(
        SamePlan(Json::array({preview.front(), preview.back()}), Json::array({straight.front(), straight.back()})));

    // Built: the band redraws on the new way and the preview is gone.
    const Json& around = q[4];
    EXPECT_FALSE(PassesCentre(around));
    EXPECT_TRUE(SamePlan(q[5][0]["route"], around)) << q[5].dump();
    EXPECT_TRUE(q[5][0]["preview"].empty());

    // With the centre and one side taken, the other side is the last way: checked for a barricade (as a tap
    // on it with the barricade chosen does) the tile shows its cross and no preview.
    EXPECT_EQ(q[6]["status"], "Blocked");
    EXPECT_EQ(q[7]["shown"], true);
    EXPECT_EQ(q[7]["cross"], true);
    EXPECT_TRUE(q[8][0]["preview"].empty());
    // A plain tap asks for any tower: the tile still takes a mine, and wears the cross for every other one.
    EXPECT_EQ(q[9]["status"], "Available");
    EXPECT_EQ(q[10]["shown"], true);
    EXPECT_EQ(q[10]["cross"], true);
}

} // namespace
} // namespace vh
