/*
 * Runs route searches on platform grids in two ways. GetPath starts a search on the scene's
 * finder, or queues it while another runs; SearchRoutine advances it frame by frame, smooths the
 * route and hands it to the callback, and Update starts the next in line. ForceSearch answers
 * within the call and touches neither the queue nor the searching flag. Both end in the same
 * smoothing, so their routes are comparable.
 */
#include "building/PathFinder.h"

#include "platform/SceneObject.h"
#include "platform/World.h"

#include <algorithm>
#include <limits>

namespace vh {

void PathFinder::Awake() {
    if (!instance)
        instance = this;
}

void PathFinder::Init() {
    if (!instance)
        instance = this;
}

// A duplicate finder going away must not clear the instance another one holds.
void PathFinder::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

PathFinder& PathFinder::Ensure(World& world) {
    if (instance)
        return *instance;
    if (PathFinder* found = world.FindObjectOfType<PathFinder>()) {
        instance = found;
        return *found;
    }
    SceneObject* obj = world.CreateObject("PathFinder");
    return *obj->AddComponent<PathFinder>();
}

// Starts at most one queued request per frame, and only when no search is running, because the
// searches share search_.
void PathFinder::Update() {
    if (!searching && !searchQueueList.empty()) {
        SearchQueue next = std::move(searchQueueList.front());
        searchQueueList.pop_front();
        _GetPath(std::move(next));
    }
}

int PathFinder::GetNearestNode(Vector3 point, const NodeGraph& graph, int searchMode) {
    int best = -1;
    float bestDist = std::numeric_limits<float>::infinity();
    const Vector3* pos = graph.positions();
    const uint8_t* walkable = graph.walkableFlags();
    for (int id = 0; id < graph.size(); ++id) {
        if (searchMode == 1 && !walkable[id])
            continue;
        if (searchMode == 2 && walkable[id])
            continue;
        const float d = Vector3::Distance(point, pos[id]);
        // The strict comparison keeps the earlier node on a tie. Starting from infinity, the first
        // qualifying node at a finite distance is taken.
        if (d < bestDist) {
            bestDist = d;
            best = id;
        }
    }
    return best;
}

void PathFinder::GetPath(int startN, int endN, NodeGraphPtr graph, SetPathCallbackTD callBackFunc) {
    World* world = World::Current();
    if (!world)
        return;
    PathFinder& finder = Ensure(*world);
    SearchQueue request{startN, endN, std::move(graph), std::move(callBackFunc)};
    if (finder.searching)
        finder.searchQueueList.push_back(std::move(request));
    else
        finder._GetPath(std::move(request));
}

void PathFinder::_GetPath(SearchQueue request) {
    // Set before the routine starts, so a request arriving from then on is queued and can't
    // restart search_ midway.
    searching = true;
    StartRoutine(SearchRoutine(std::move(request)));
}

Routine PathFinder::SearchRoutine(SearchQueue request) {
    // The request is held by value in the routine, so its grid and callback last across the
    // pauses.
    search_.Begin(request.graph, request.startNode, request.endNode);
    // A pause comes after more than the limit of expansions.
    const int perFrame = std::max(1, ScanNodeLimitPerFrame + 1);
    while (search_.Step(perFrame) == RouteSearch::Progress::Paused)
        co_await NextFrame();
    std::vector<Vector3> route = search_.RoutePositions();
    SmoothPath(route);
    // The flag is still set here, so a callback that asks for another route has it queued, and
    // Update starts it later.
    if (request.callBackFunc)
        request.callBackFunc(route);
    searching = false;
}

std::vector<Vector3> PathFinder::ForceSearch(int startN, int endN, int blockN, NodeGraphPtr graph) {
    // Build checks come one after another, often several a frame: one search's arrays serve them all. It is
    // apart from the spread-out search, which may be suspended on the same grid.
    static thread_local RouteSearch search;
    // The grid isn't changed for the check: blockN is only treated as closed by this search, so
    // nothing has to be restored afterwards.
    search.Begin(std::move(graph), startN, endN, blockN);
    search.Run();
    std::vector<Vector3> route = search.RoutePositions();
    search.Release();
    SmoothPath(route);
    return route;
}

// With no finder in the scene smoothing counts as on, matching the field's default.
bool PathFinder::IsPathSmoothingOn() {
    return !instance || instance->pathSmoothing != _PathSmoothing::Off;
}

std::vector<Vector3>& PathFinder::SmoothPath(std::vector<Vector3>& p) {
    if (!IsPathSmoothingOn() || p.size() < 3)
        return p;
    // Both end points keep their place. Along one axis 0, 3, 3, 4 becomes 0, 2, 3, 4: first (0 + 3
    // + 3) / 3 = 2, then (2 + 3 + 4) / 3 = 3, using the new 2.
    for (size_t i = 1; i + 1 < p.size(); ++i)
        p[i] = (p[i - 1] + p[i] + p[i + 1]) / 3.0f;
    return p;
}

std::vector<Vector3> PathFinder::InvertArray(const std::vector<Vector3>& p) {
    return std::vector<Vector3>(p.rbegin(), p.rend());
}

} // namespace vh
