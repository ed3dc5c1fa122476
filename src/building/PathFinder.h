// Route search over platform grids: asynchronous searches spread over frames, one at a time with later
// requests queued in arrival order, and an immediate search for the build check.
#pragma once

#include "building/RouteSearch.h"
#include "core/LevelManager.h"

#include <deque>
#include <functional>
#include <vector>

namespace vh {

class World;

enum class _PathSmoothing { Off = 0, On = 1 };

using SetPathCallbackTD = std::function<void(const std::vector<Vector3>&)>;

struct SearchQueue {
    int startNode = -1;
    int endNode = -1;
    NodeGraphPtr graph;
    SetPathCallbackTD callBackFunc;
};

class PathFinder : public LevelManager {
public:
    std::deque<SearchQueue> searchQueueList;
    bool searching = false;
    static inline PathFinder* instance = nullptr;
    _PathSmoothing pathSmoothing = _PathSmoothing::On;
    int ScanNodeLimitPerFrame = 1000;

    InitOrder GetInitOrder() const override { return InitOrder::PathFinder; }
    void Awake() override;
    void Init() override;
    void Update() override;
    void OnDestroy() override;

    // The scene's path finder, creating an object "PathFinder" with one when there is none.
    static PathFinder& Ensure(World& world);

    // Closest node to `point`: mode 0 any node, 1 walkable only, 2 unwalkable only; the first in array
    // order wins a tie; -1 when none qualifies.
    static int GetNearestNode(Vector3 point, const NodeGraph& graph, int searchMode = 1);
    // Answers through the callback, later or at once (a small grid never has to wait a frame).
    static void GetPath(int startN, int endN, NodeGraphPtr graph, SetPathCallbackTD callBackFunc);
    // Immediate search with `blockN` treated as unwalkable; empty when there is no route.
    static std::vector<Vector3> ForceSearch(int startN, int endN, int blockN, NodeGraphPtr graph);
    // In place: each inner point becomes the mean of itself and its neighbours, the earlier one already
    // smoothed. Only with smoothing on and at least three points.
    static std::vector<Vector3>& SmoothPath(std::vector<Vector3>& p);
    static std::vector<Vector3> InvertArray(const std::vector<Vector3>& p);
    static bool IsPathSmoothingOn();

    int queuedCount() const { return static_cast<int>(searchQueueList.size()); }

private:
    void _GetPath(SearchQueue request);
    Routine SearchRoutine(SearchQueue request);

    RouteSearch search_;
};

} // namespace vh
