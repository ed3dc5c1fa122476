// One route's crossing of a walkable platform: the grid route between the waypoints before and after the
// platform, replaced whenever a tower changes the grid. Every replacement is announced, so creeps and path
// indicators on the crossing can re-route.
#pragma once

#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "waves/WalkablePlatform.h"

#include <vector>

namespace vh {

class SubPath {
public:
    using PathChangedHandler = Event<SubPath&>;
    static inline PathChangedHandler onPathChangedE;

    Ref<PathTD> parentPath;
    Ref<WalkablePlatform> parentPlatform;
    int wpIDPlatform = -1;
    Ref<Transform> connectStart;
    Ref<Transform> connectEnd;
    // Grid nodes owned by the platform; only valid while it lives.
    NodeTD* startN = nullptr;
    NodeTD* endN = nullptr;
    std::vector<Vector3> path;
    std::vector<Vector3> altPath;

    SubPath() = default;
    SubPath(PathTD& parent, int wpID, Transform* start, Transform* end);

    // After the platform has its grid: entry and exit nodes, a midpoint placeholder, the first search.
    void Init(WalkablePlatform& platform);
    void SearchNewPath();
    void SetPath(std::vector<Vector3> wpList);
    bool IsNodeInPath(const NodeTD& node) const;
    void SwitchToSubPath();
};

// A crossing named by its platform and index, safe to keep across frames.
struct SubPathRef {
    Ref<WalkablePlatform> platform;
    int ID = -1;

    SubPath* Get() const {
        WalkablePlatform* p = platform.Get();
        return p ? p->GetSubPath(ID) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        platform = nullptr;
        ID = -1;
    }
};

} // namespace vh
