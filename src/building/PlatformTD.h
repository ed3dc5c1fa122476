// A build platform: a grid of square cells towers stand on. A platform that a creep route crosses is
// walkable: it keeps a node grid and, for every crossing, the current route across it, which building and
// removing towers keep open.
#pragma once

#include "building/NodeTD.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Vector2.h"

#include <memory>
#include <vector>

namespace vh {

class PlatformTD;
class Transform;
class UnitTower;

// One route's crossing of a platform, between the waypoints before and after it: the entry and exit nodes
// and the current route between them. The route is replaced as a whole (never edited in place) and every
// replacement is announced on onRouteChangedE, so walkers and route sections can re-read it.
class PlatformCrossing {
public:
    // The route that registered the crossing (opaque here) and its platform waypoint's index.
    Ref<Component> parentPath;
    int wpIDPlatform = 0;
    Ref<Transform> connectStart;
    Ref<Transform> connectEnd;
    Ref<PlatformTD> parentPlatform;
    int index = 0;
    int startN = -1;
    int endN = -1;
    std::vector<Vector3> path;
    std::vector<Vector3> altPath;

    static inline Event<PlatformCrossing*> onRouteChangedE;

    // Entry and exit nodes nearest to the neighbouring waypoints, a midpoint placeholder, first search.
    void Init(PlatformTD& platform);
    void SearchNewPath();
    void SetPath(const std::vector<Vector3>& route);
    // Whether a point of the route lies closer to the node than 0.85 cells.
    bool IsNodeInPath(int node) const;
    void SwitchToSubPath();
};

class PlatformTD : public Component {
public:
    Vector2 size;
    std::vector<int> unavailableTowerIDList;
    std::vector<int> availableTowerIDList;
    bool walkable = false;
    Ref<SceneObject> thisObj;
    Ref<Transform> thisT;
    // The node whose alternative routes the last passed build check computed, -1 for none.
    int nextBuildNode = -1;
    bool GizmoShowNodes = true;

    // Gives the platform the route side the waves reach it through (content may author it too).
    void Awake() override;
    void OnDestroy() override;

    void Init(float gridSize, bool autoAdjustTextureToGrid, const std::vector<UnitTower*>& towerList);
    void Format(float gridSize, bool autoAdjustTextureToGrid);
    void VerifyTowers(const std::vector<UnitTower*>& towerList);
    void GenerateNode(float heightOffset = 0.0f);

    // Route side: a route registers its crossing and reads the crossing's current route.
    int AddSubPath(Component* pathInstance, int wpID, Transform* startP, Transform* endP);
    PlatformCrossing* GetSubPath(int ID);
    const std::vector<Vector3>& GetSubPathPath(int ID) const;
    int GetSubPathCount() const { return static_cast<int>(subPathList_.size()); }

    // Building: the node under a new tower is blocked and the crossings it touches re-routed.
    void BuildTower(Vector3 pos, UnitTower* tower);
    void UnbuildTower(int node);
    // True when a tower at pos would cut a crossing's route.
    bool CheckForBlock(Vector3 pos);

    void SetWalkable(bool flag) { walkable = flag; }
    bool IsWalkable() const { return walkable; }
    const NodeGraphPtr& GetNodeGraph() const { return nodeGraph_; }
    // Nearest walkable node, -1 for none.
    int GetNearestNode(Vector3 point) const;
    float gridSize() const { return gridSize_; }

private:
    std::vector<std::unique_ptr<PlatformCrossing>> subPathList_;
    NodeGraphPtr nodeGraph_;
    float gridSize_ = 1.5f;
};

} // namespace vh
