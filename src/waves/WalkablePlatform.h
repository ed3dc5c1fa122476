// What a route needs of a build platform it crosses: registering the crossing, the grid's nearest walkable
// node, route searches over the grid and the build grid size. The build platform implements it; routes and
// creeps reach platforms only through it.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Vector3.h"

#include <functional>
#include <vector>

namespace vh {

struct NodeTD;
class PathTD;
class SubPath;

// Receives a route as world positions; an empty list when no route exists.
using RouteFoundCallback = std::function<void(std::vector<Vector3>)>;

class WalkablePlatform : public Component {
public:
    // Raised by the build manager after the player places a tower; creeps re-route once more on it.
    static inline Event<> onBuildTowerE;

    // Adds the crossing of `path` (its waypoint `wpID`, between `startP` and `endP`); returns its index. The
    // platform keeps its crossings in place once they are initialised: pending searches answer into them.
    virtual int AddSubPath(PathTD& path, int wpID, Transform* startP, Transform* endP) = 0;
    // Null for an index the platform does not have.
    virtual SubPath* GetSubPath(int ID) = 0;
    // The nearest walkable grid node to `point`; null when none is walkable.
    virtual NodeTD* GetNearestNode(Vector3 point) = 0;
    virtual Vector3 GetNodePosition(const NodeTD& node) const = 0;
    // Asynchronous search over this platform's grid; the answer may arrive frames later.
    virtual void GetPath(NodeTD* startN, NodeTD* endN, RouteFoundCallback callBackFunc) = 0;
    virtual std::vector<Vector3> SmoothPath(std::vector<Vector3> p) = 0;
    virtual float GetGridSize() const = 0;

    // The crossing's current route; empty for an unknown index.
    const std::vector<Vector3>& GetSubPathPath(int ID);
};

} // namespace vh
