// Routes: sections of plain, curved and platform waypoints, lengths, drawing, and the path indicator.
#include "WaveFixture.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "waves/PathIndicator.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::FakePlatform;
using test::WaveFixture;

// Builds routes from waypoints and checks the sections made of them, their lengths, the drawn
// lines and the indicator that travels along them. A plain waypoint gives a section of one point,
// a curve gives its list of points, and a platform section stores an index to a SubPath held by
// the platform. That SubPath is filled when a path search answers, and a change event tells
// listeners such as the indicator to reload. FakePlatform records search requests and answers them
// on demand, so the tests decide when a path arrives.
TEST_F(WaveFixture, SectionsFollowTheWaypointKinds) {
    Transform* a = Waypoint({0, 0, 0});
    Transform* curve = CurveWaypoint({{5, 0, 0}, {6, 0, 1}, {7, 0, 0}});
    Transform* c = Waypoint({10, 0, 0});
    PathTD* plain = Route({a, curve, c});
    EXPECT_TRUE(plain->IsLinearPath());
    ASSERT_EQ(plain->wpSectionList.size(), 3u);
    EXPECT_EQ(plain->GetWPSectionPath(0), (std::vector<Vector3>{{0, 0, 0}}));
    EXPECT_EQ(plain->GetWPSectionPath(1).size(), 3u);
    EXPECT_TRUE(plain->GetWPSectionPath(3).empty()) << "outside the route";
    // Section indices run from 0 to 2, so 3 is the first index past the end.
    EXPECT_TRUE(plain->ReachEndOfPath(3));
    EXPECT_FALSE(plain->ReachEndOfPath(2));

    // A copy: the walker may change it without touching the route.
    std::vector<Vector3> copy = plain->GetWPSectionPath(1);
    copy[0] = {99, 99, 99};
    EXPECT_EQ(plain->GetWPSectionPath(1)[0], Vector3(5, 0, 0));

    FakePlatform* platform = Platform({5, 0, 5}, {{4, 0, 5}, {6, 0, 5}});
    PathTD* crossing = Route({Waypoint({0, 0, 5}), &platform->transform(), Waypoint({10, 0, 5})});
    EXPECT_FALSE(crossing->IsLinearPath()) << "one platform waypoint makes the route non-linear";
    // Both sides are linked by index: the section knows its entry in the platform's list, and that
    // entry knows it belongs to waypoint 1. The section's own point list stays empty because the
    // platform supplies the points.
    ASSERT_EQ(platform->subPathList.size(), 1u);
    EXPECT_EQ(crossing->wpSectionList[1].pathIDOnPlatform, 0);
    EXPECT_EQ(platform->subPathList[0].wpIDPlatform, 1);
    EXPECT_TRUE(crossing->wpSectionList[1].posList.empty());
}

TEST_F(WaveFixture, AMissingWaypointIsDroppedAndTheOthersKeepTheirOrder) {
    Transform* a = Waypoint({0, 0, 0});
    Transform* gone = Waypoint({3, 0, 0});
    Transform* c = Waypoint({6, 0, 0});
    Transform* d = Waypoint({9, 0, 0});
    SceneObject* o = g.world.CreateObject("route", nullptr, Creation::Dormant);
    PathTD* p = o->AddComponent<PathTD>();
    p->createPathLine = false;
    p->wpList = {a, gone, c, d};
    g.world.Wake(*o);
    // The waypoint is destroyed while the route still lists it. The frame lets the removal take
    // effect before Init rebuilds the sections without the gap.
    g.world.Destroy(&gone->sceneObject());
    g.world.RunFrames(1);
    p->Init();
    ASSERT_EQ(p->GetPathWPCount(), 3);
    ASSERT_EQ(p->wpSectionList.size(), 3u);
    // Index 1 now means the third original waypoint, since the remaining ones move up.
    EXPECT_EQ(p->GetWPSectionPath(1)[0], Vector3(6, 0, 0));
    EXPECT_EQ(p->GetWPSectionPath(2)[0], Vector3(9, 0, 0));
}

TEST_F(WaveFixture, RouteLengthRunsFromTheEndOfThePreviousSection) {
    struct Case {
        const char* what;
        std::vector<Vector3> points;
        int from;
        float expected;
    };
    // The distance includes the leg leading into the starting section: from section 1 it is 10 +
    // 10 = 20, from section 2 just the last 10. A starting section past the end, or a route with
    // no second waypoint, gives 0.
    const Case cases[] = {
        {"three plain waypoints", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 1, 20.0f},
        {"from the last section", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 2, 10.0f},
        {"past the end", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, 3, 0.0f},
        {"one waypoint", {{4, 0, 0}}, 1, 0.0f},
    };
    for (const Case& c : cases) {
        std::vector<Transform*> wps;
        for (Vector3 v : c.points)
            wps.push_back(Waypoint(v));
        EXPECT_FLOAT_EQ(Route(wps)->GetPathDistance(c.from), c.expected) << c.what;
    }
    EXPECT_EQ(Route({})->GetPathDistance(1), 0.0f) << "a route without waypoints";
    PathTD* curved = Route({Waypoint({0, 0, 0}), CurveWaypoint({{0, 0, 3}, {4, 0, 3}}), Waypoint({4, 0, 0})});
    EXPECT_FLOAT_EQ(curved->GetPathDistance(1), 3.0f + 4.0f + 3.0f) << "inner points count";
}

TEST_F(WaveFixture, APlatformSectionIsTheMidpointUntilTheFirstSearchAnswers) {
    FakePlatform* platform = Platform({5, 0, 0}, {{3, 0, 0}, {5, 0, 0}, {7, 0, 0}});
    PathTD* p = Route({Waypoint({0, 0, 0}), &platform->transform(), Waypoint({10, 0, 0})});
    SubPath& sp = platform->subPathList[0];
    sp.Init(*platform);
    // The crossing enters at the node nearest to the previous waypoint and leaves at the one
    // nearest to the next, here the nodes at x = 3 and x = 7.
    EXPECT_EQ(sp.startN, FakePlatform::Node(platform->nodes[0].get()));
    EXPECT_EQ(sp.endN, FakePlatform::Node(platform->nodes[2].get()));
    ASSERT_EQ(platform->requests.size(), 1u) << "Init starts the first search";
    const WPSection& section = p->wpSectionList[1];
    // With no answer yet, start and end both fall on the platform's centre, so the length is 5 + 5
    // = 10 and a walker still has a usable position.
    EXPECT_EQ(section.GetStartPos(), Vector3(5, 0, 0));
    EXPECT_EQ(section.GetEndPos(), Vector3(5, 0, 0));
    EXPECT_FLOAT_EQ(p->GetPathDistance(1), 10.0f);

    int changes = 0;
    EventToken t = SubPath::onPathChangedE.Subscribe([&](SubPath& changed) {
        EXPECT_EQ(&changed, &sp);
        ++changes;
    });
    // The answer replaces the path in the SubPath, and the section reads it from there without
    // being rebuilt.
    platform->Answer({{3, 0, 0}, {5, 0, 0.5f}, {7, 0, 0}});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(p->GetWPSectionPath(1).size(), 3u) << "the live route of the crossing";
    EXPECT_EQ(section.GetStartPos(), Vector3(3, 0, 0));
    EXPECT_TRUE(sp.IsNodeInPath(*FakePlatform::Node(platform->nodes[1].get()))) << "closer than 0.85 grid cells";
    // At a grid size of 1 the limit is 0.85. The node at x = 5 is 2 away from both remaining path
    // points, so it no longer counts as part of the path.
    platform->gridSize = 1.0f;
    sp.path = {{3, 0, 0}, {7, 0, 0}};
    EXPECT_FALSE(sp.IsNodeInPath(*FakePlatform::Node(platform->nodes[1].get())));

    sp.altPath = {{3, 0, 0}, {5, 0, -1}, {7, 0, 0}};
    // The prepared alternative becomes the current path and is cleared, and listeners are told
    // just as they are after a search.
    sp.SwitchToSubPath();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(sp.path[1], Vector3(5, 0, -1));
    EXPECT_TRUE(sp.altPath.empty());
}

// Counts the direct children with exactly this name; each match adds 1 to the sum.
int CountNamed(Transform& parent, const std::string& name) {
    int n = 0;
    for (Transform* child : parent.children())
        n += child->sceneObject().name == name;
    return n;
}

TEST_F(WaveFixture, TheDrawnRouteHasOneLinePerLegAndMarksAPlatformsEntryAndExit) {
    PathTD* plain = Straight({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    plain->CreatePathLine();
    Transform* lines = plain->transform().Find("PathLine");
    ASSERT_NE(lines, nullptr);
    // Three waypoints make two legs, each with a line object of its own.
    ASSERT_EQ(lines->childCount(), 2);
    LineRenderer* second = lines->GetChild(1)->sceneObject().GetComponent<LineRenderer>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPosition(0), Vector3(10, 0, 0));
    EXPECT_EQ(second->GetPosition(1), Vector3(10, 0, 10));

    FakePlatform* platform = Platform({5, 0, 0}, {{3, 0, 0}, {7, 0, 0}});
    PathTD* crossing = Route({Waypoint({0, 0, 0}), &platform->transform(), Waypoint({10, 0, 0})});
    platform->subPathList[0].Init(*platform);
    crossing->CreatePathLine();
    Transform* drawn = crossing->transform().Find("PathLine");
    ASSERT_NE(drawn, nullptr);
    // The crossing itself is not drawn. Points mark the nodes at x = 3 and x = 7, and lines run
    // from 0 to 3 and from 7 to 10.
    EXPECT_EQ(CountNamed(*drawn, "PathPoint"), 2);
    EXPECT_EQ(CountNamed(*drawn, "PathLine"), 2) << "start to entry node, exit node to end";
}

struct IndicatorCase {
    const char* what;
    bool loop;
    int loopPoint;
};

TEST_F(WaveFixture, TheIndicatorStartsOverAfterTheLastPointOrLoopsWithoutAJump) {
    const IndicatorCase cases[] = {{"plain", false, 0}, {"looping", true, 1}};
    for (const IndicatorCase& c : cases) {
        PathTD* p = Straight({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, [&](PathTD& r) {
            r.loop = c.loop;
            r.loopPoint = c.loopPoint;
        });
        SceneObject* o = g.world.CreateObject("indicator", nullptr, Creation::Dormant);
        ParticleSystem* ps = o->AddComponent<ParticleSystem>();
        PathIndicator* ind = o->AddComponent<PathIndicator>();
        ind->path = p;
        ind->pSystem = ps;
        ind->delayBeforeStart = 0.0f;
        ind->speed = 100.0f;
        g.world.Wake(*o);
        g.world.RunFrames(1);
        EXPECT_EQ(ps->emissionRate, 0.0f) << c.what;
        EXPECT_EQ(ind->waypointID, 1) << c.what;
        // Puts the indicator on the last waypoint by hand, so that the very next arrival has to
        // decide between starting over and looping. All four values must agree, or it would first
        // travel somewhere else.
        ind->waypointID = 2;
        ind->subWaypointID = 0;
        ind->subPath = p->GetWPSectionPath(2);
        o->transform().SetPosition({2, 0, 0});
        // Stops at the frame in which the section changes, because further frames would move the
        // indicator off the position checked below. The limit of ten keeps a failure from hanging
        // the test.
        for (int i = 0; i < 10 && ind->waypointID == 2; ++i)
            g.world.RunFrames(1);
        if (!c.loop) {
            // Both cases end on section 1, so the position is what tells them apart: starting over
            // jumps to the first waypoint, looping stays at the last one.
            EXPECT_EQ(ind->waypointID, 1) << c.what;
            EXPECT_EQ(o->transform().position(), Vector3(0, 0, 0)) << c.what << ": back at the spawn point";
        } else {
            EXPECT_EQ(ind->waypointID, 1) << c.what << ": the loop point's section";
            EXPECT_EQ(o->transform().position(), Vector3(2, 0, 0)) << c.what << ": no jump";
        }
        g.world.Destroy(o);
    }
}

TEST_F(WaveFixture, TheIndicatorReloadsOnlyItsOwnCurrentCrossing) {
    FakePlatform* platform = Platform({5, 0, 0}, {{3, 0, 0}, {7, 0, 0}});
    PathTD* p = Route({Waypoint({0, 0, 0}), &platform->transform(), Waypoint({10, 0, 0})});
    // Both routes cross the same platform. Its list is in the order the routes were made: entry 0
    // belongs to p, entry 1 to other.
    PathTD* other = Route({Waypoint({0, 0, 9}), &platform->transform(), Waypoint({10, 0, 9})});
    SceneObject* o = g.world.CreateObject("indicator", nullptr, Creation::Dormant);
    PathIndicator* ind = o->AddComponent<PathIndicator>();
    ind->path = p;
    // The long delay keeps the indicator still, so the hand-set path and index can be changed only
    // by the path events.
    ind->delayBeforeStart = 100.0f;
    g.world.Wake(*o);
    g.world.RunFrames(1);
    ind->subPath = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    ind->subWaypointID = 2;
    const auto before = ind->subPath;

    platform->subPathList[1].SetPath({{9, 9, 9}});
    EXPECT_EQ(ind->subPath, before) << "another route's crossing";
    ind->waypointID = 2;
    platform->subPathList[0].SetPath({{8, 8, 8}});
    EXPECT_EQ(ind->subPath, before) << "a section the indicator is not on";
    // Route and section now both match, so the new points are taken over at once.
    ind->waypointID = 1;
    platform->subPathList[0].SetPath({{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}});
    EXPECT_EQ(ind->subPath.size(), 4u);
    EXPECT_EQ(ind->subWaypointID, 2) << "the point index stays";
    // Index 2 would lie outside a list with one point, so it is pulled back to the last valid
    // index, 0.
    platform->subPathList[0].SetPath({{1, 0, 2}});
    EXPECT_EQ(ind->subWaypointID, 0) << "clamped to the shorter list";
    (void)other;
}

} // namespace
} // namespace vh
