// Lets the routes and creeps of the waves reach a walkable platform: each route's crossing, the grid's
// nearest node and route searches over it. The platform's own crossings (which the build check and
// building change) stay the source of truth: every change of one is mirrored into the route's crossing,
// which tells its creeps and path indicators to re-route.
#pragma once

#include "platform/Event.h"
#include "waves/SubPath.h"
#include "waves/WalkablePlatform.h"

#include <deque>
#include <unordered_map>
#include <vector>

namespace vh {

class PlatformCrossing;
class PlatformTD;

class PlatformRoutes final : public WalkablePlatform {
public:
    void Awake() override;

    int AddSubPath(PathTD& path, int wpID, Transform* startP, Transform* endP) override;
    SubPath* GetSubPath(int ID) override;
    NodeTD* GetNearestNode(Vector3 point) override;
    Vector3 GetNodePosition(const NodeTD& node) const override;
    void GetPath(NodeTD* startN, NodeTD* endN, RouteFoundCallback callBackFunc) override;
    std::vector<Vector3> SmoothPath(std::vector<Vector3> p) override;
    float GetGridSize() const override;

private:
    PlatformTD* Platform() const;
    void Listen();
    NodeTD* NodeCopy(int index);
    void SyncEnds(size_t i);
    void OnCrossingChanged(PlatformCrossing* crossing);

    // Route crossings by index, with the index of the platform's crossing each mirrors; a deque keeps their
    // addresses stable for the creeps that hold them.
    std::deque<SubPath> subPaths_;
    std::vector<int> crossingOf_;
    // The platform may rebuild its grid; handed-out nodes are kept as copies (a position, no neighbour lists)
    // so a route never holds a node of a grid that is gone. One copy per grid index: creeps ask for a node on
    // every re-route, and a new copy each time would grow for the whole level. Map elements keep their
    // addresses.
    std::unordered_map<int, NodeTD> nodes_;
    EventToken crossingToken_;
};

} // namespace vh
