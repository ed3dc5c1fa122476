// Platform crossings: their grid route and its change notice.
#include "waves/SubPath.h"

#include "platform/World.h"
#include "waves/PathTD.h"

namespace vh {

// Keeps one route's way across a platform up to date. Init picks the entry and exit nodes and
// starts a search, whose answer arrives in SetPath, possibly frames later; until then the previous
// points stay in use. SwitchToSubPath sends the alternative route through the same SetPath, so
// both ways of changing the route raise the shared event.
SubPath::SubPath(PathTD& parent, int wpID, Transform* start, Transform* end)
    : parentPath(&parent), wpIDPlatform(wpID), connectStart(start), connectEnd(end) {}

void SubPath::Init(WalkablePlatform& platform) {
    // Set before the search at the end of Init, which returns without searching when no platform
    // is known.
    parentPlatform = &platform;
    Transform* a = connectStart.Get();
    Transform* b = connectEnd.Get();
    Vector3 pa = a ? a->position() : platform.transform().position();
    Vector3 pb = b ? b->position() : platform.transform().position();
    startN = platform.GetNearestNode(pa);
    endN = platform.GetNearestNode(pb);
    // Walkers need a point before the first search answers.
    path.push_back((pa + pb) * 0.5f);
    SearchNewPath();
}

void SubPath::SearchNewPath() {
    WalkablePlatform* platform = parentPlatform.Get();
    if (!platform)
        return;
    Ref<WalkablePlatform> alive(platform);
    platform->GetPath(startN, endN, [this, alive](std::vector<Vector3> route) {
        // The platform owns this crossing; once it is gone, so is the crossing.
        if (alive)
            SetPath(std::move(route));
    });
}

void SubPath::SetPath(std::vector<Vector3> wpList) {
    // The route is replaced before the event is raised, so handlers already read the new points.
    path = std::move(wpList);
    if (onPathChangedE.SubscriberCount() > 0)
        onPathChangedE.Raise(*this);
}

bool SubPath::IsNodeInPath(const NodeTD& node) const {
    WalkablePlatform* platform = parentPlatform.Get();
    if (!platform)
        return false;
    const Vector3 nodePos = platform->GetNodePosition(node);
    // With a grid size of 2 the limit is 1.7, so a node less than 1.7 units from a route point
    // counts.
    const float limit = 0.85f * platform->GetGridSize();
    for (const Vector3& p : path) {
        if (Vector3::Distance(p, nodePos) < limit)
            return true;
    }
    return false;
}

void SubPath::SwitchToSubPath() {
    WalkablePlatform* platform = parentPlatform.Get();
    std::vector<Vector3> smoothed = platform ? platform->SmoothPath(std::move(altPath)) : std::move(altPath);
    SetPath(std::move(smoothed));
    altPath = {};
}

} // namespace vh
