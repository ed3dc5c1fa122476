// Routes across a walkable platform: the route's crossing follows the platform's, and a tower built on the
// route re-routes the creeps already walking it.
#include "building/PlatformRoutes.h"

#include "building/BuildManager.h"
#include "building/PlatformTD.h"
#include "support/GameWorld.h"
#include "units/UnitCreep.h"
#include "waves/SpawnManager.h"

#include <gtest/gtest.h>
#include <set>

namespace vh {
namespace {

using test::GameWorld;

// The walkway's camera looks straight down: 36 pixels per unit around the screen centre.
Vector3 ScreenOf(Vector3 world) {
    return {640.0f + 36.0f * world.x, 360.0f + 36.0f * world.z, 0.0f};
}

bool PassesNear(const std::vector<Vector3>& route, Vector3 point, float distance) {
    // On the ground plan: route points sit on the walkway's surface.
    for (Vector3 p : route) {
        if (Vector2::Distance({p.x, p.z}, {point.x, point.z}) < distance)
            return true;
    }
    return false;
}

// Creeps ask for the nearest node on every re-route, for the whole level: the same grid node must come back as
// the same record, or the handed-out copies grow without end.
TEST(PlatformRoutesTest, NearestNodeHandsOutOneRecordPerGridNode) {
    GameWorld g;
    g.Load("Crossing Test");
    g.Run(0.2f);
    SceneObject* walkway = g.world.FindObject("Walkway");
    ASSERT_NE(walkway, nullptr);
    auto* routes = walkway->GetComponent<PlatformRoutes>();
    auto* platform = walkway->GetComponent<PlatformTD>();
    ASSERT_TRUE(routes && platform && platform->GetNodeGraph());
    const NodeGraph& graph = *platform->GetNodeGraph();
    ASSERT_GT(graph.size(), 1);
    std::set<const NodeTD*> handedOut;
    for (int round = 0; round < 20; ++round) {
        for (int id = 0; id < graph.size(); ++id) {
            const Vector3 near = graph.Position(id) + Vector3(0.1f * static_cast<float>(round % 3), 0.0f, 0.0f);
            NodeTD* got = routes->GetNearestNode(near);
            const int expected = platform->GetNearestNode(near);
            if (expected < 0) {
                EXPECT_EQ(got, nullptr);
                continue;
            }
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->pos, graph.Position(expected));
            handedOut.insert(got);
        }
    }
    EXPECT_LE(handedOut.size(), static_cast<size_t>(graph.size()))
        << "one record per grid node, however often it is asked for";
    SubPath* crossing = routes->GetSubPath(0);
    ASSERT_TRUE(crossing && crossing->startN);
    EXPECT_EQ(routes->GetNearestNode(crossing->startN->pos), crossing->startN) << "the crossing's entry is shared";
}

TEST(PlatformRoutesTest, BuildingOnTheRouteReroutesTheCreepsAlreadyOnIt) {
    GameWorld g;
    g.world.input.screenWidth = 1280;
    g.world.input.screenHeight = 720;
    g.Load("Crossing Test");
    g.Run(0.2f);
    SceneObject* walkway = g.world.FindObject("Walkway");
    ASSERT_NE(walkway, nullptr);
    auto* routes = walkway->GetComponent<PlatformRoutes>();
    auto* platform = walkway->GetComponent<PlatformTD>();
    ASSERT_TRUE(routes && platform);
    SubPath* crossing = routes->GetSubPath(0);
    ASSERT_NE(crossing, nullptr);
    ASSERT_FALSE(crossing->path.empty()) << "platform crossings " << platform->GetSubPathCount() << " with "
                                         << (platform->GetSubPathCount() ? platform->GetSubPathPath(0).size() : 0)
                                         << " points; walkable " << platform->IsWalkable() << " nodes "
                                         << platform->GetSubPath(0)->startN << "," << platform->GetSubPath(0)->endN;
    EXPECT_EQ(crossing->path, platform->GetSubPathPath(0)) << "the route's crossing mirrors the platform's";

    int changes = 0;
    EventToken watch = SubPath::onPathChangedE.Subscribe([&](SubPath& s) { changes += &s == crossing; });
    SpawnManager::Spawn();
    UnitCreep* creep = nullptr;
    for (int i = 0; i < 600 && !creep; ++i) {
        g.world.StepFrame(1.0 / 60.0);
        for (UnitCreep* c : g.world.FindObjectsOfType<UnitCreep>()) {
            if (!c->subPath.empty() && c->transform().position().x > -2.0f && c->transform().position().x < -0.8f)
                creep = c;
        }
    }
    ASSERT_NE(creep, nullptr) << "a creep walks onto the walkway";
    std::vector<Vector3> before = creep->subPath;
    // A tower ahead of the creep, on the middle tile of its straight route across.
    Vector3 ahead{0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(PassesNear(before, ahead, 0.5f));
    BuildInfo info = BuildManager::CheckBuildPoint(ScreenOf(ahead), -1);
    ASSERT_EQ(info.status, _TileStatus::Available);
    EXPECT_EQ(BuildManager::BuildTower(0, info), "");
    g.Run(0.2f);
    EXPECT_GT(changes, 0) << "the crossing announced its new route";
    EXPECT_NE(creep->subPath, before) << "the creep on the walkway took the new route";
    EXPECT_FALSE(PassesNear(creep->subPath, info.position, 0.5f)) << "the new route avoids the tower";
    ASSERT_FALSE(creep->subPath.empty());
    EXPECT_TRUE(PassesNear({creep->subPath.back()}, before.back(), 0.1f)) << "and still leads to the exit";
    EXPECT_GT(creep->subPath.size(), before.size()) << "around the tower, not straight to the next waypoint";
}

} // namespace
} // namespace vh
