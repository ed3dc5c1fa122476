/*
 * Presents a platform's crossings as SubPath routes with NodeTD ends, on top of PlatformTD and
 * PathFinder. AddSubPath records a route together with the platform's crossing index; afterwards
 * the static route-changed event brings new routes in through OnCrossingChanged, and GetSubPath
 * fills in one that is still empty. subPaths_ and crossingOf_ run in parallel, so an entry must be
 * added to both at once.
 */
#include "building/PlatformRoutes.h"

#include "building/PathFinder.h"
#include "building/PlatformTD.h"
#include "platform/SceneObject.h"
#include "waves/PathTD.h"

namespace vh {

void PlatformRoutes::Awake() {
    Listen();
}

void PlatformRoutes::Listen() {
    // The level's controller may register routes before this component's own Awake: listen from first use.
    if (!crossingToken_.IsSubscribed())
        crossingToken_ =
            PlatformCrossing::onRouteChangedE.Subscribe([this](PlatformCrossing* c) { OnCrossingChanged(c); });
}

PlatformTD* PlatformRoutes::Platform() const {
    return GetComponent<PlatformTD>();
}

// The returned ID is a position in this component's list, not the platform's crossing index: the
// first route added here gets 0 even if its crossing is 2. A change raised while the platform adds
// the crossing finds no entry here yet, and GetSubPath picks that route up later. Without a
// platform the crossing is recorded as -1.
int PlatformRoutes::AddSubPath(PathTD& path, int wpID, Transform* startP, Transform* endP) {
    Listen();
    PlatformTD* platform = Platform();
    int crossing = platform ? platform->AddSubPath(&path, wpID, startP, endP) : -1;
    subPaths_.emplace_back(path, wpID, startP, endP);
    crossingOf_.push_back(crossing);
    return static_cast<int>(subPaths_.size()) - 1;
}

SubPath* PlatformRoutes::GetSubPath(int ID) {
    if (ID < 0 || ID >= static_cast<int>(subPaths_.size()))
        return nullptr;
    SubPath& route = subPaths_[static_cast<size_t>(ID)];
    // A route the platform found before anyone listened is taken over quietly.
    if (route.path.empty()) {
        if (PlatformTD* platform = Platform())
            route.path = platform->GetSubPathPath(crossingOf_[static_cast<size_t>(ID)]);
    }
    SyncEnds(static_cast<size_t>(ID));
    return &route;
}

// Asking again for the same index refreshes the copy from the grid, so it carries the walkable
// flag as of the latest request. Returns null for a missing platform or grid, or an index outside
// the grid.
NodeTD* PlatformRoutes::NodeCopy(int index) {
    PlatformTD* platform = Platform();
    if (!platform || !platform->GetNodeGraph() || !platform->GetNodeGraph()->Valid(index))
        return nullptr;
    NodeTD& copy = nodes_[index];
    copy = platform->GetNodeGraph()->Node(index);
    return &copy;
}

void PlatformRoutes::SyncEnds(size_t i) {
    // The route's entry and exit are the platform crossing's: creeps re-routing mid-crossing search to the exit.
    SubPath& route = subPaths_[i];
    PlatformTD* platform = Platform();
    PlatformCrossing* crossing = platform ? platform->GetSubPath(crossingOf_[i]) : nullptr;
    if (!crossing)
        return;
    route.parentPlatform = this;
    // Ends already set are kept. One that NodeCopy couldn't supply stays null and is tried again
    // on the next sync.
    if (!route.startN)
        route.startN = NodeCopy(crossing->startN);
    if (!route.endN)
        route.endN = NodeCopy(crossing->endN);
}

void PlatformRoutes::OnCrossingChanged(PlatformCrossing* crossing) {
    PlatformTD* platform = Platform();
    // The event is shared by all platforms, so changes to another platform's crossings are dropped
    // here; their indexes could equal ours.
    if (!crossing || !platform || crossing->parentPlatform.Get() != platform)
        return;
    for (size_t i = 0; i < crossingOf_.size(); ++i) {
        if (crossingOf_[i] == crossing->index) {
            // The ends are filled in before SetPath delivers the new route.
            SyncEnds(i);
            subPaths_[i].SetPath(crossing->path);
        }
    }
}

NodeTD* PlatformRoutes::GetNearestNode(Vector3 point) {
    PlatformTD* platform = Platform();
    if (!platform || !platform->GetNodeGraph())
        return nullptr;
    return NodeCopy(platform->GetNearestNode(point));
}

Vector3 PlatformRoutes::GetNodePosition(const NodeTD& node) const {
    return node.pos;
}

// The handed-out nodes may stem from an older grid, so their positions are used and not their IDs.
// With a platform, grid or end missing, the callback gets an empty route at once.
void PlatformRoutes::GetPath(NodeTD* startN, NodeTD* endN, RouteFoundCallback callBackFunc) {
    PlatformTD* platform = Platform();
    if (!platform || !platform->GetNodeGraph() || !startN || !endN) {
        callBackFunc({});
        return;
    }
    // Searched on the grid as it is now, between the nodes nearest to the handed-out ones.
    int start = platform->GetNearestNode(startN->pos);
    int end = platform->GetNearestNode(endN->pos);
    PathFinder::GetPath(start, end, platform->GetNodeGraph(),
                        [callBackFunc](const std::vector<Vector3>& route) { callBackFunc(route); });
}

// Takes the route by value, so the caller's points stay unsmoothed although PathFinder works in
// place.
std::vector<Vector3> PlatformRoutes::SmoothPath(std::vector<Vector3> p) {
    PathFinder::SmoothPath(p);
    return p;
}

float PlatformRoutes::GetGridSize() const {
    PlatformTD* platform = Platform();
    // Falls back to 1 without a platform, so the cell size is never zero for that reason.
    return platform ? platform->gridSize() : 1.0f;
}

} // namespace vh
