#include "building/RouteSearch.h"

#include "building/GridSupport.h"
#include "building/PathFinder.h"
#include "platform/World.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>

namespace vh {
namespace {

using test::MakeGrid;

// One whole search and the slot-scan reference on the same grid: the same route, and the same number of
// expansions (the same nodes taken in the same order). Returns the reference route.
std::vector<int> SearchAgainstReference(RouteSearch& search, const NodeGraphPtr& graph, int start, int goal,
                                        int& refExpanded) {
    search.Begin(graph, start, goal);
    search.Run();
    std::vector<int> ref = ReferenceRouteSearch(*graph, start, goal, -1, &refExpanded);
    [&] {
        ASSERT_EQ(search.RouteNodes(), ref);
        ASSERT_EQ(search.expansions(), refExpanded);
    }();
    return ref;
}

struct CornerCase {
    const char* name;
    bool diagonal;
    size_t points;
};

class CornerRoute : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerRoute, OppositeCornersOfThreeByThree) {
    auto graph = MakeGrid(3, 3, GetParam().diagonal);
    RouteSearch search;
    search.Begin(graph, 0, 8);
    search.Run();
    ASSERT_TRUE(search.found());
    EXPECT_EQ(search.RouteNodes().size(), GetParam().points);
    EXPECT_EQ(ReferenceRouteSearch(*graph, 0, 8), search.RouteNodes());
    EXPECT_EQ(search.RouteNodes().front(), 0);
    EXPECT_EQ(search.RouteNodes().back(), 8);
}

INSTANTIATE_TEST_SUITE_P(Grid, CornerRoute,
                         ::testing::Values(CornerCase{"Straight", false, 5}, CornerCase{"Diagonal", true, 3}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(RouteSearch, StartIsGoalGivesOnePoint) {
    auto graph = MakeGrid(3, 3, false);
    RouteSearch search;
    search.Begin(graph, 4, 4);
    search.Run();
    ASSERT_TRUE(search.found());
    EXPECT_EQ(search.RouteNodes(), std::vector<int>{4});
}

TEST(RouteSearch, WalledOffGoalHasNoRoute) {
    // Column 1 blocked on a 3 x 3 grid: the right column cannot be reached.
    auto graph = MakeGrid(3, 3, true, {false, true, false, false, true, false, false, true, false});
    RouteSearch search;
    search.Begin(graph, 0, 8);
    search.Run();
    EXPECT_FALSE(search.found());
    EXPECT_TRUE(search.RouteNodes().empty());
    EXPECT_TRUE(ReferenceRouteSearch(*graph, 0, 8).empty());
}

TEST(RouteSearch, BlockedNodeCountsOnlyForThatSearch) {
    // 3 wide, 1 high: blocking the middle cuts the only route.
    auto graph = MakeGrid(3, 1, false);
    RouteSearch search;
    search.Begin(graph, 0, 2, 1);
    search.Run();
    EXPECT_FALSE(search.found());
    EXPECT_TRUE(graph->Walkable(1));
    search.Begin(graph, 0, 2);
    search.Run();
    EXPECT_EQ(search.RouteNodes(), (std::vector<int>{0, 1, 2}));
}

TEST(RouteSearch, PausesAfterTheExpansionBudget) {
    auto graph = MakeGrid(10, 1, false);
    RouteSearch search;
    search.Begin(graph, 0, 9);
    EXPECT_EQ(search.Step(4), RouteSearch::Progress::Paused);
    EXPECT_EQ(search.expansions(), 4);
    EXPECT_EQ(search.Step(4), RouteSearch::Progress::Paused);
    EXPECT_EQ(search.Step(4), RouteSearch::Progress::Done);
    EXPECT_EQ(search.expansions(), 9);
    EXPECT_EQ(search.RouteNodes().size(), 10u);
}

TEST(RouteSearch, EqualScoresGoToTheEarliestSlot) {
    // Corner to corner without diagonals. After 0, 1, 3 and 4 are expanded the open array holds 2, 6, 5 and
    // 7 in slots 0..3, all scoring 4: 2 and 6 go first (slots 0 and 1), then 5 (slot 2), whose neighbour 8
    // takes the oldest freed slot 0 and wins the tie against 7 in slot 3. So 8 is reached through 5 and 4.
    auto graph = MakeGrid(3, 3, false);
    RouteSearch search;
    search.Begin(graph, 0, 8);
    search.Run();
    EXPECT_EQ(search.RouteNodes(), (std::vector<int>{0, 1, 4, 5, 8}));
    EXPECT_EQ(ReferenceRouteSearch(*graph, 0, 8), search.RouteNodes());
}

struct SmoothCase {
    std::vector<Vector3> in;
    std::vector<Vector3> out;
};

TEST(PathFinderSmooth, InnerPointsAverageWithTheSmoothedPredecessor) {
    const SmoothCase cases[] = {
        {{{0, 0, 0}, {3, 0, 0}, {3, 0, 3}}, {{0, 0, 0}, {2, 0, 1}, {3, 0, 3}}},
        {{{0, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {3, 0, 0}}},
        // The second inner point uses the first one's smoothed value: (2,0,1) + (3,0,3) + (0,0,3) over 3.
        {{{0, 0, 0}, {3, 0, 0}, {3, 0, 3}, {0, 0, 3}},
         {{0, 0, 0}, {2, 0, 1}, {5.0f / 3.0f, 0, 7.0f / 3.0f}, {0, 0, 3}}},
    };
    for (const SmoothCase& c : cases) {
        std::vector<Vector3> p = c.in;
        PathFinder::SmoothPath(p);
        ASSERT_EQ(p.size(), c.out.size());
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_NEAR(p[i].x, c.out[i].x, 1e-5f);
            EXPECT_NEAR(p[i].z, c.out[i].z, 1e-5f);
        }
    }
}

class PathFinderWorld : public ::testing::Test {
protected:
    void SetUp() override {
        world.CreateScene("Test");
        world.MakeCurrent();
        finder = &PathFinder::Ensure(world);
    }
    World world;
    PathFinder* finder = nullptr;
};

TEST_F(PathFinderWorld, SmoothingOffLeavesTheRoute) {
    finder->pathSmoothing = _PathSmoothing::Off;
    std::vector<Vector3> p{{0, 0, 0}, {3, 0, 0}, {3, 0, 3}};
    PathFinder::SmoothPath(p);
    EXPECT_EQ(p[1], (Vector3{3, 0, 0}));
}

TEST_F(PathFinderWorld, BlockedGoalAnswersOnceWithAnEmptyRoute) {
    auto graph = MakeGrid(3, 3, false, {false, false, false, false, false, true, false, true, false});
    int calls = 0;
    std::vector<Vector3> got{{1, 1, 1}};
    PathFinder::GetPath(0, 8, graph, [&](const std::vector<Vector3>& r) {
        ++calls;
        got = r;
    });
    world.RunFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(finder->searching);
}

TEST_F(PathFinderWorld, SmallGridAnswersAtOnce) {
    auto graph = MakeGrid(3, 3, false);
    finder->pathSmoothing = _PathSmoothing::Off;
    std::vector<Vector3> got;
    PathFinder::GetPath(0, 2, graph, [&](const std::vector<Vector3>& r) { got = r; });
    EXPECT_EQ(got.size(), 3u);
}

TEST_F(PathFinderWorld, QueuedRequestsAreAnsweredInArrivalOrder) {
    finder->ScanNodeLimitPerFrame = 2;
    auto graph = MakeGrid(8, 1, false);
    std::vector<int> order;
    PathFinder::GetPath(0, 7, graph, [&](const std::vector<Vector3>&) { order.push_back(1); });
    PathFinder::GetPath(7, 0, graph, [&](const std::vector<Vector3>&) { order.push_back(2); });
    EXPECT_TRUE(finder->searching);
    EXPECT_EQ(finder->queuedCount(), 1);
    EXPECT_TRUE(order.empty());
    world.RunFrames(3);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], 1);
    world.RunFrames(6);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(finder->queuedCount(), 0);
}

TEST_F(PathFinderWorld, ForcedSearchWhileASpreadSearchIsSuspended) {
    finder->ScanNodeLimitPerFrame = 3;
    finder->pathSmoothing = _PathSmoothing::Off;
    auto graph = MakeGrid(6, 6, false);
    std::vector<Vector3> async;
    PathFinder::GetPath(0, 35, graph, [&](const std::vector<Vector3>& r) { async = r; });
    ASSERT_TRUE(finder->searching);
    // Blocking a node the spread search has not reached yet does not disturb it.
    auto forced = PathFinder::ForceSearch(35, 0, 14, graph);
    EXPECT_EQ(forced.size(), 11u);
    EXPECT_TRUE(graph->Walkable(14));
    world.RunFrames(30);
    std::vector<Vector3> expect;
    for (int id : ReferenceRouteSearch(*graph, 0, 35))
        expect.push_back(graph->Position(id));
    EXPECT_EQ(async, expect);
}

TEST(PathFinderNearest, ModesAndTies) {
    auto graph = MakeGrid(2, 1, false, {false, true});
    EXPECT_EQ(PathFinder::GetNearestNode({0.9f, 0, 0}, *graph, 0), 1);
    EXPECT_EQ(PathFinder::GetNearestNode({0.9f, 0, 0}, *graph, 1), 0);
    EXPECT_EQ(PathFinder::GetNearestNode({0.0f, 0, 0}, *graph, 2), 1);
    // Equally far: the first in array order.
    EXPECT_EQ(PathFinder::GetNearestNode({0.5f, 0, 0}, *graph, 0), 0);
    auto allBlocked = MakeGrid(2, 1, false, {true, true});
    EXPECT_EQ(PathFinder::GetNearestNode({0, 0, 0}, *allBlocked, 1), -1);
}

// On random grids the heap search picks exactly what the slot scan picks, and its routes walk only over
// walkable, connected nodes.
TEST(RouteSearchProperty, HeapMatchesSlotScanOnRandomGrids) {
    std::mt19937 rng(20240611u);
    RouteSearch search;
    int withRoute = 0;
    for (int round = 0; round < 500; ++round) {
        std::uniform_int_distribution<int> sizeDist(1, 24);
        const int cols = sizeDist(rng);
        const int rows = sizeDist(rng);
        const bool diagonal = rng() % 2 == 0;
        const float density = std::uniform_real_distribution<float>(0.0f, 0.45f)(rng);
        std::vector<bool> blocked(cols * rows);
        for (size_t i = 0; i < blocked.size(); ++i)
            blocked[i] = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng) < density;
        // Uneven cell spacing in some rounds so costs are not all whole numbers.
        const float cell = (round % 3 == 0) ? 1.37f : 1.0f;
        auto graph = MakeGrid(cols, rows, diagonal, blocked, cell);
        std::uniform_int_distribution<int> nodeDist(0, cols * rows - 1);
        const int start = nodeDist(rng);
        const int goal = nodeDist(rng);
        const int block = rng() % 3 == 0 ? nodeDist(rng) : -1;

        search.Begin(graph, start, goal, block);
        // Spread over several steps in some rounds, as the path finder does.
        const int budget = round % 2 == 0 ? 7 : 1 << 30;
        while (search.Step(budget) == RouteSearch::Progress::Paused) {
        }
        const std::vector<int> heap = search.RouteNodes();
        int refExpanded = 0;
        const std::vector<int> ref = ReferenceRouteSearch(*graph, start, goal, block, &refExpanded);
        ASSERT_EQ(heap, ref) << "round " << round;
        // The same count means the same nodes were taken in the same order: the spread-out search answers
        // on the same frame.
        ASSERT_EQ(search.expansions(), refExpanded) << "round " << round;
        if (heap.empty())
            continue;
        ++withRoute;
        EXPECT_EQ(heap.front(), start);
        EXPECT_EQ(heap.back(), goal);
        for (size_t i = 1; i < heap.size(); ++i) {
            ASSERT_TRUE(graph->Walkable(heap[i]) && heap[i] != block) << "round " << round;
            const auto nb = graph->Links(heap[i - 1]);
            ASSERT_TRUE(std::any_of(nb.begin(), nb.end(), [&](const NodeLink& l) { return l.node == heap[i]; }))
                << "round " << round;
        }
    }
    // The generator must give both outcomes plenty of times, or the comparison says little.
    EXPECT_GT(withRoute, 150);
    EXPECT_LT(withRoute, 490);
}

// Towers close cells after the grid is built, so a neighbour list can name a cell that cannot be walked any
// more. One search object serves grids of changing sizes in turn, as the path finder's does, so what it
// kept from a larger earlier grid must not leak into a smaller one. Grids reach the size of a large
// platform, and straight-only grids with whole costs make many equal scores.
TEST(RouteSearchProperty, MatchesSlotScanWhenCellsCloseAfterTheGridIsBuilt) {
    std::mt19937 rng(7741u);
    RouteSearch search;
    int withRoute = 0;
    int longRoutes = 0;
    for (int round = 0; round < 120; ++round) {
        const int cols = round % 10 == 0 ? 96 : std::uniform_int_distribution<int>(2, 40)(rng);
        const int rows = round % 10 == 0 ? 96 : std::uniform_int_distribution<int>(2, 40)(rng);
        const bool diagonal = round % 3 != 0;
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<bool> blocked(cols * rows);
        for (size_t i = 0; i < blocked.size(); ++i)
            blocked[i] = unit(rng) < 0.2f;
        auto graph = MakeGrid(cols, rows, diagonal, blocked, round % 4 == 0 ? 1.5f : 1.0f);
        for (int id = 0; id < graph->size(); ++id)
            if (unit(rng) < 0.1f)
                graph->SetWalkable(id, false);
        std::uniform_int_distribution<int> nodeDist(0, cols * rows - 1);
        // Corner to corner on the large grids, where the open set grows widest.
        const int start = round % 10 == 0 ? 0 : nodeDist(rng);
        const int goal = round % 10 == 0 ? cols * rows - 1 : nodeDist(rng);
        graph->SetWalkable(start, true);
        graph->SetWalkable(goal, true);

        SCOPED_TRACE("round " + std::to_string(round));
        int refExpanded = 0;
        const std::vector<int> ref = SearchAgainstReference(search, graph, start, goal, refExpanded);
        if (HasFatalFailure())
            return;
        for (int id : ref)
            ASSERT_TRUE(graph->Walkable(id)) << "round " << round;
        withRoute += ref.empty() ? 0 : 1;
        longRoutes += ref.size() > 60 ? 1 : 0;
    }
    EXPECT_GT(withRoute, 40);
    EXPECT_GE(longRoutes, 6);
}

// Past 2^16 nodes a key cannot carry its node, and the search names nodes through their slots instead. One
// search object moves between grids on either side of that size, so each switch is crossed both ways.
TEST(RouteSearchProperty, MatchesSlotScanOnGridsPastTheNodesAKeyCanHold) {
    std::mt19937 rng(90210u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    RouteSearch search;
    int withRoute = 0;
    int largeExpanded = 0;
    for (int round = 0; round < 6; ++round) {
        const bool large = round % 2 == 0;
        const int cols = large ? 260 : 30;
        const int rows = large ? 256 : 30;
        std::vector<bool> blocked(cols * rows);
        for (size_t i = 0; i < blocked.size(); ++i)
            blocked[i] = unit(rng) < 0.15f;
        auto graph = MakeGrid(cols, rows, round % 3 != 0, blocked);
        std::uniform_int_distribution<int> nodeDist(0, cols * rows - 1);
        const int start = round < 2 ? 0 : nodeDist(rng);
        const int goal = round < 2 ? cols * rows - 1 : nodeDist(rng);
        // Later cells close after the grid was built, as towers close them.
        for (int id = 0; id < graph->size(); ++id)
            if (unit(rng) < 0.03f)
                graph->SetWalkable(id, false);
        graph->SetWalkable(start, true);
        graph->SetWalkable(goal, true);

        SCOPED_TRACE("round " + std::to_string(round));
        int refExpanded = 0;
        const std::vector<int> ref = SearchAgainstReference(search, graph, start, goal, refExpanded);
        if (HasFatalFailure())
            return;
        withRoute += ref.empty() ? 0 : 1;
        largeExpanded += large ? refExpanded : 0;
    }
    EXPECT_GE(withRoute, 4);
    // Enough of the large grids is searched for slots to be freed and taken many times over.
    EXPECT_GT(largeExpanded, 20000);
}

// Open grids with whole costs are full of equal scores, and a search from the middle keeps hundreds of open
// keys at once, most of them tied. One search object runs them in turn, and every other search is left
// unfinished after a few expansions, so the next one starts over the keys a longer queue left behind.
TEST(RouteSearchProperty, MatchesSlotScanOnOpenGridsFullOfEqualScores) {
    struct Case {
        int cols, rows;
        bool diagonal;
        float cell;
    };
    const Case cases[] = {{1, 40, false, 1.0f}, {2, 2, true, 1.0f},    {17, 5, false, 1.0f},  {40, 40, false, 1.0f},
                          {40, 40, true, 1.0f}, {64, 48, false, 2.0f}, {96, 96, false, 1.0f}, {33, 65, true, 1.5f}};
    RouteSearch search;
    int widest = 0;
    for (const Case& k : cases) {
        auto graph = MakeGrid(k.cols, k.rows, k.diagonal, {}, k.cell);
        const int n = k.cols * k.rows;
        const int middle = (k.rows / 2) * k.cols + k.cols / 2;
        const std::pair<int, int> ends[] = {{0, n - 1}, {middle, 0}, {n - 1, middle}, {middle, n - 1}};
        for (const auto& [start, goal] : ends) {
            SCOPED_TRACE(std::to_string(k.cols) + " x " + std::to_string(k.rows) + (k.diagonal ? " diagonal" : "") +
                         ", " + std::to_string(start) + " to " + std::to_string(goal));
            // Left unfinished: its open keys are still queued when the next search begins.
            search.Begin(graph, goal, start);
            search.Step(n / 3 + 1);
            int refExpanded = 0;
            const std::vector<int> ref = SearchAgainstReference(search, graph, start, goal, refExpanded);
            if (HasFatalFailure())
                return;
            ASSERT_FALSE(ref.empty());
            widest = std::max(widest, refExpanded);
        }
    }
    // The middle of the 96 x 96 grid to a corner expands most of the grid, ties all the way.
    EXPECT_GT(widest, 4000);
}

// Estimates are kept between searches to the same goal over the same positions. Searches to one goal run
// from many starts with cells closing and opening in between, interleaved with searches to other goals and
// over other grids, and the grid is copied into (same object, new positions) and grown: every answer
// must still be the slot scan's.
TEST(RouteSearchProperty, KeptEstimatesFollowTheGoalAndThePositions) {
    std::mt19937 rng(31337u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto blockedCells = [&](int n, float density) {
        std::vector<bool> blocked(static_cast<size_t>(n));
        for (size_t i = 0; i < blocked.size(); ++i)
            blocked[i] = unit(rng) < density;
        return blocked;
    };
    auto graph = MakeGrid(40, 40, true, blockedCells(1600, 0.2f));
    auto other = MakeGrid(40, 40, false, blockedCells(1600, 0.2f), 1.5f);
    RouteSearch search;
    int goal = 1599;
    int searches = 0;
    for (int round = 0; round < 90; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::uniform_int_distribution<int> nodeDist(0, graph->size() - 1);
        if (round == 30) {
            // Same object, other positions: spacing 1.5 and straight connections only.
            *graph = *MakeGrid(40, 40, false, blockedCells(1600, 0.2f), 1.5f);
        } else if (round == 60) {
            // One more node: its estimate was never worked out.
            *graph = *MakeGrid(40, 40, true, blockedCells(1600, 0.1f));
            graph->AddNode({-3.0f, 0.0f, 0.0f});
            graph->SetLinks(1600, std::vector<NodeLink>{{0, 3.0f}});
            std::vector<NodeLink> back(graph->Links(0).begin(), graph->Links(0).end());
            back.push_back({1600, 3.0f});
            graph->SetLinks(0, back);
            goal = 1600;
        } else if (round % 10 == 5) {
            goal = nodeDist(rng);
        }
        for (int id = 0; id < graph->size(); ++id)
            if (unit(rng) < 0.03f)
                graph->SetWalkable(id, !graph->Walkable(id));
        const int start = nodeDist(rng);
        graph->SetWalkable(start, true);
        graph->SetWalkable(goal, true);
        int refExpanded = 0;
        const std::vector<int> ref = SearchAgainstReference(search, graph, start, goal, refExpanded);
        if (HasFatalFailure())
            return;
        searches += ref.empty() ? 0 : 1;
        // Now and then a search elsewhere: another grid, or another goal on this one.
        if (round % 3 == 1) {
            const int otherGoal = round % 2 == 0 ? goal : nodeDist(rng) % 1600;
            SearchAgainstReference(search, round % 2 == 0 ? other : graph, start % 1600, otherGoal, refExpanded);
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(searches, 40);
}

// Marks are 16 bits and wrap. The grid has two halves with no way between them: one search runs in the left
// half, then only the right half is searched until the marks have gone all the way round, then the left
// half again, whose records still carry the first search's marks. The goal moves with every search, so the estimate
// marks wrap on the same search.
TEST(RouteSearchProperty, MarksStayExactPastTheirWrap) {
    constexpr int kCols = 8, kRows = 4, kNodes = kCols * kRows;
    std::vector<bool> blocked(kNodes);
    std::vector<int> left, right;
    for (int id = 0; id < kNodes; ++id) {
        const int c = id % kCols;
        blocked[id] = c == 3 || id == 25;
        if (!blocked[id])
            (c < 3 ? left : right).push_back(id);
    }
    auto graph = MakeGrid(kCols, kRows, true, blocked);
    std::vector<std::vector<int>> routes(kNodes * kNodes);
    std::vector<int> expanded(kNodes * kNodes);
    for (int start = 0; start < kNodes; ++start)
        for (int goal = 0; goal < kNodes; ++goal)
            routes[start * kNodes + goal] =
                ReferenceRouteSearch(*graph, start, goal, -1, &expanded[start * kNodes + goal]);
    const int l = static_cast<int>(left.size());
    const int r = static_cast<int>(right.size());
    RouteSearch search;
    int searched = 0;
    auto check = [&](int i, int start, int goal) {
        search.Begin(graph, start, goal);
        search.Run();
        const int k = start * kNodes + goal;
        ASSERT_EQ(search.RouteNodes(), routes[k]) << "search " << i << ", " << start << " to " << goal;
        ASSERT_EQ(search.expansions(), expanded[k]) << "search " << i << ", " << start << " to " << goal;
        ++searched;
    };
    constexpr int kWrap = 65535; // searches until a mark comes round again
    for (int i = 0; i < kWrap + 40; ++i) {
        if (i == 0)
            check(i, left[0], left[l - 1]);
        else if (i < kWrap)
            check(i, right[(i * 3 + 5) % r], right[i % r]);
        else // the same marks as the first searches, now with other starts and goals
            check(i, left[(i * 5 + 2) % l], left[(i * 7 + 4) % l]);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(searched, kWrap + 40);
}

// A node's connections can be set again (longer, shorter, at the array's end or not); every node must read
// back exactly what it was last given, in order, with its neighbours' lists untouched.
TEST(NodeGraphLinks, ReplacedListsReadBackAsLastSet) {
    NodeGraph graph;
    for (int i = 0; i < 4; ++i)
        graph.AddNode({static_cast<float>(i), 0.0f, 0.0f});
    std::vector<std::vector<NodeLink>> expect(4);
    auto set = [&](int id, std::vector<NodeLink> links) {
        graph.SetLinks(id, links);
        expect[static_cast<size_t>(id)] = std::move(links);
        for (int n = 0; n < graph.size(); ++n) {
            const auto got = graph.Links(n);
            const auto& want = expect[static_cast<size_t>(n)];
            ASSERT_EQ(got.size(), want.size()) << "node " << n << " after setting " << id;
            for (size_t k = 0; k < want.size(); ++k) {
                EXPECT_EQ(got[k].node, want[k].node) << "node " << n << " link " << k;
                EXPECT_EQ(got[k].cost, want[k].cost) << "node " << n << " link " << k;
            }
        }
    };
    set(0, {{1, 1.0f}});
    set(1, {{0, 1.0f}, {2, 1.5f}});
    set(2, {{1, 1.5f}});
    set(0, {{1, 2.0f}, {2, 3.0f}, {3, 4.0f}});            // longer, not at the end: moves
    set(1, {{2, 0.5f}});                                  // shorter: in place
    set(0, {{3, 4.5f}, {2, 3.5f}, {1, 2.5f}, {1, 9.0f}}); // now at the end: grows there
    set(2, {});
    set(3, {{0, 4.0f}, {1, 3.0f}});
    set(2, {{3, 1.0f}});
    EXPECT_TRUE(graph.Links(2).size() == 1 && graph.Links(2)[0].node == 3);
    // Longer than any list so far: every node's room widens, twice over.
    std::vector<NodeLink> nine;
    for (int k = 0; k < 9; ++k)
        nine.push_back({k % 4, 0.25f * static_cast<float>(k)});
    set(1, nine);
    set(3, {{2, 7.0f}});
    // Added after the rooms widened.
    graph.AddNode({4.0f, 0.0f, 0.0f});
    expect.emplace_back();
    set(4, {{3, 1.0f}, {0, 4.0f}});
}

TEST(NodeGraphLinks, MoreConnectionsThanARoomCanCountAreRefused) {
    NodeGraph graph;
    graph.AddNode({0.0f, 0.0f, 0.0f});
    graph.AddNode({1.0f, 0.0f, 0.0f});
    graph.SetLinks(1, std::vector<NodeLink>{{0, 1.0f}});
    const std::vector<NodeLink> tooMany(65536, NodeLink{0, 1.0f});
    try {
        graph.SetLinks(1, tooMany);
        FAIL() << "65536 connections were taken";
    } catch (const std::length_error& e) {
        EXPECT_NE(std::string(e.what()).find("node 1"), std::string::npos) << e.what();
    }
    // Nothing changed.
    ASSERT_EQ(graph.Links(1).size(), 1u);
    EXPECT_EQ(graph.Links(1)[0].node, 0);
    EXPECT_TRUE(graph.Links(0).empty());
}

// Rooms sized ahead of time (as the platform grid does) or grown while the lists are set give the same
// search, and a search that reads the rooms finds what the slot scan finds through the lists.
TEST(RouteSearchProperty, RoomsSizedAheadOrGrownSearchAlike) {
    std::mt19937 rng(5150u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    RouteSearch search;
    for (int round = 0; round < 12; ++round) {
        const int cols = 20 + round * 3;
        const int rows = 48 - round * 2;
        const bool diagonal = round % 2 == 0;
        std::vector<bool> blocked(cols * rows);
        for (size_t i = 0; i < blocked.size(); ++i)
            blocked[i] = unit(rng) < 0.22f;
        auto grown = MakeGrid(cols, rows, diagonal, blocked);
        auto reserved = std::make_shared<NodeGraph>();
        reserved->Reserve(cols * rows, diagonal ? 8 : 4);
        for (int id = 0; id < grown->size(); ++id)
            reserved->AddNode(grown->Position(id), grown->Walkable(id));
        for (int id = 0; id < grown->size(); ++id)
            reserved->SetLinks(id, grown->Links(id));
        ASSERT_EQ(reserved->linkStride(), diagonal ? 8 : 4);
        const int start = 0;
        const int goal = cols * rows - 1;
        reserved->SetWalkable(start, true);
        reserved->SetWalkable(goal, true);
        grown->SetWalkable(start, true);
        grown->SetWalkable(goal, true);
        SCOPED_TRACE("round " + std::to_string(round));
        int refExpanded = 0;
        const std::vector<int> ref = SearchAgainstReference(search, reserved, start, goal, refExpanded);
        if (HasFatalFailure())
            return;
        search.Begin(grown, start, goal);
        search.Run();
        EXPECT_EQ(search.RouteNodes(), ref);
        EXPECT_EQ(search.expansions(), refExpanded);
    }
}

} // namespace
} // namespace vh
