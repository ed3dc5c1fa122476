// Route search over platform grids with obstacles: the game's heap search against Boost.Graph's A* on the
// same grid, timed in the same run, with the ratio (game ÷ Boost) as a counter. The slot-scan reference and
// heap allocations per warm search are reported too.
#include "AllocationCounter.h"
#include "building/RouteSearch.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <chrono>
#include <random>
#include <time.h>

namespace {

using namespace vh;

struct Grid {
    NodeGraphPtr graph;
    int start = 0;
    int goal = 0;
};

enum class Kind { Walls8, Scatter4 };

// n × n cells with the two far corners kept open and a guaranteed route through them (seeded). Walls8:
// 8-connected, walls with gaps plus scattered blocks, about a quarter blocked. Scatter4: 4-connected, a
// quarter of the cells blocked at random.
Grid MakeGrid(int n, Kind kind = Kind::Walls8) {
    std::mt19937 rng(static_cast<uint32_t>(n) * 7919u);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto graph = std::make_shared<NodeGraph>();
    graph->columns = n;
    graph->rows = n;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // Walls with gaps, plus scattered blocks.
            const bool wall = kind == Kind::Walls8 && (c % 8 == 4) && (r % 16 != 3);
            graph->AddNode(Vector3{c * 1.5f, 0.0f, r * 1.5f},
                           !(wall || u(rng) < (kind == Kind::Walls8 ? 0.2f : 0.25f)));
        }
    for (int k = 0; k < n; ++k) // the bottom row stays open so a route exists
        graph->SetWalkable(k, true);
    for (int r = 0; r < n; ++r)
        graph->SetWalkable(r * n + n - 1, true);
    std::vector<NodeLink> links;
    for (int id = 0; id < graph->size(); ++id) {
        if (!graph->Walkable(id))
            continue;
        links.clear();
        const int r = id / n, c = id % n;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const int nr = r + dr, nc = c + dc;
                if ((dr == 0 && dc == 0) || nr < 0 || nr >= n || nc < 0 || nc >= n)
                    continue;
                if (kind == Kind::Scatter4 && dr != 0 && dc != 0)
                    continue;
                const int o = nr * n + nc;
                if (!graph->Walkable(o))
                    continue;
                links.push_back({o, Vector3::Distance(graph->Position(id), graph->Position(o))});
            }
        graph->SetLinks(id, links);
    }
    return {graph, 0, n * n - 1};
}

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

BoostGraph ToBoost(const NodeGraph& g) {
    BoostGraph b(static_cast<size_t>(g.size()));
    for (int id = 0; id < g.size(); ++id)
        for (const NodeLink& link : g.Links(id))
            boost::add_edge(id, link.node, link.cost, b);
    return b;
}

struct FoundGoal {};

class GoalVisitor : public boost::default_astar_visitor {
public:
    explicit GoalVisitor(Vertex goal) : goal_(goal) {}
    void examine_vertex(Vertex v, const BoostGraph&) {
        if (v == goal_)
            throw FoundGoal{};
    }

private:
    Vertex goal_;
};

class Distance : public boost::astar_heuristic<BoostGraph, float> {
public:
    Distance(const NodeGraph& g, Vertex goal) : g_(&g), goal_(g.Position(static_cast<int>(goal))) {}
    float operator()(Vertex v) const { return Vector3::Distance(g_->Position(static_cast<int>(v)), goal_); }

private:
    const NodeGraph* g_;
    Vector3 goal_;
};

size_t BoostRoute(const BoostGraph& b, const NodeGraph& g, int start, int goal, std::vector<Vertex>& pred,
                  std::vector<float>& dist) {
    try {
        boost::astar_search(b, static_cast<Vertex>(start), Distance(g, static_cast<Vertex>(goal)),
                            boost::predecessor_map(pred.data())
                                .distance_map(dist.data())
                                .visitor(GoalVisitor(static_cast<Vertex>(goal))));
    } catch (const FoundGoal&) {
        size_t len = 1;
        for (Vertex v = static_cast<Vertex>(goal); v != static_cast<Vertex>(start); v = pred[v])
            ++len;
        return len;
    }
    return 0;
}

void BM_HeapRoute(benchmark::State& state) {
    Grid grid = MakeGrid(static_cast<int>(state.range(0)));
    RouteSearch search;
    search.Begin(grid.graph, grid.start, grid.goal);
    search.Run();
    const long before = vh::bench::Allocations();
    int runs = 0;
    for (auto _ : state) {
        search.Begin(grid.graph, grid.start, grid.goal);
        search.Run();
        benchmark::DoNotOptimize(search.found());
        ++runs;
    }
    state.counters["allocs_per_search"] = static_cast<double>(vh::bench::Allocations() - before) / runs;
    state.counters["expanded"] = search.expansions();
}

void BM_SlotScanRoute(benchmark::State& state) {
    Grid grid = MakeGrid(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceRouteSearch(*grid.graph, grid.start, grid.goal).size());
}

void BM_BoostAstar(benchmark::State& state) {
    Grid grid = MakeGrid(static_cast<int>(state.range(0)));
    BoostGraph b = ToBoost(*grid.graph);
    std::vector<Vertex> pred(static_cast<size_t>(grid.graph->size()));
    std::vector<float> dist(static_cast<size_t>(grid.graph->size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(BoostRoute(b, *grid.graph, grid.start, grid.goal, pred, dist));
}

// This thread's processor time in µs: unlike the wall clock it stops while the thread waits for a core, so
// on a busy machine it keeps the time other programs took out of the ratio (their cache traffic stays in).
double ThreadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// Both searches on the same grid, alternating, timed separately: the ratio is game time over Boost time,
// by the wall clock and by this thread's processor time. Third argument 1: the goal moves between two
// places on every search (both sides follow it), so the game's search never finds the estimates of the
// search before it kept; 0: the same goal every time, as when towers go up on one field.
void BM_HeapVersusBoost(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    Grid grid = MakeGrid(n, static_cast<Kind>(state.range(1)));
    const bool moving = state.range(2) != 0;
    // The middle of the right-hand column, which MakeGrid keeps open.
    const int goals[2] = {grid.goal, (n / 2) * n + n - 1};
    BoostGraph b = ToBoost(*grid.graph);
    std::vector<Vertex> pred(static_cast<size_t>(grid.graph->size()));
    std::vector<float> dist(static_cast<size_t>(grid.graph->size()));
    RouteSearch search;
    // One untimed search each first, so both sides run warm: the game's search keeps its arrays between
    // searches, Boost's sets its maps up inside every call.
    search.Begin(grid.graph, grid.start, grid.goal);
    search.Run();
    size_t ourLen = search.RouteNodes().size();
    size_t boostLen = BoostRoute(b, *grid.graph, grid.start, grid.goal, pred, dist);
    double ours = 0.0, theirs = 0.0, oursCpu = 0.0, theirsCpu = 0.0;
    long runs = 0;
    for (auto _ : state) {
        const int goal = goals[moving ? runs % 2 : 0];
        const double c0 = ThreadMicros();
        const auto t0 = Clock::now();
        search.Begin(grid.graph, grid.start, goal);
        search.Run();
        ourLen = search.RouteNodes().size();
        const auto t1 = Clock::now();
        const double c1 = ThreadMicros();
        boostLen = BoostRoute(b, *grid.graph, grid.start, goal, pred, dist);
        const auto t2 = Clock::now();
        const double c2 = ThreadMicros();
        ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::micro>(t2 - t1).count();
        oursCpu += c1 - c0;
        theirsCpu += c2 - c1;
        ++runs;
    }
    state.counters["game_us"] = ours / runs;
    state.counters["boost_us"] = theirs / runs;
    state.counters["game_over_boost"] = theirs > 0 ? ours / theirs : 0.0;
    state.counters["cpu_game_over_boost"] = theirsCpu > 0 ? oursCpu / theirsCpu : 0.0;
    state.counters["game_len"] = static_cast<double>(ourLen);
    if (ourLen != boostLen)
        state.SkipWithError("the searches found routes of different lengths");
    state.counters["boost_len"] = static_cast<double>(boostLen);
}

BENCHMARK(BM_HeapRoute)->Arg(32)->Arg(96);
BENCHMARK(BM_SlotScanRoute)->Arg(32)->Arg(96);
BENCHMARK(BM_BoostAstar)->Arg(32)->Arg(96);
// Second argument: 0 the 8-connected grid with walls, 1 the 4-connected scatter; third: the goal moves.
BENCHMARK(BM_HeapVersusBoost)
    ->Args({32, 0, 0})
    ->Args({96, 0, 0})
    ->Args({96, 1, 0})
    ->Args({32, 0, 1})
    ->Args({96, 0, 1})
    ->Args({96, 1, 1});

} // namespace

BENCHMARK_MAIN();
