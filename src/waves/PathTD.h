// A creep route: waypoints in walking order, each a section of points (a plain point, an authored curve, or
// a grid route across a walkable platform), its length, and its drawing on the ground.
#pragma once

#include "core/LevelManager.h"
#include "platform/Color.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "waves/WalkablePlatform.h"

#include <vector>

namespace vh {

class WPSection {
public:
    Ref<Transform> waypointT;
    std::vector<Vector3> posList;
    bool isPlatform = false;
    Ref<WalkablePlatform> platform;
    int pathIDOnPlatform = -1;

    WPSection() = default;
    explicit WPSection(Transform* wpT) : waypointT(wpT) {}

    const std::vector<Vector3>& GetPosList() const { return posList; }
    void SetPosList(std::vector<Vector3> list) { posList = std::move(list); }
    // The section's live points: the crossing's route for a platform, else posList.
    const std::vector<Vector3>& Points() const;
    // Zero for a section without points.
    Vector3 GetStartPos() const;
    Vector3 GetEndPos() const;
};

// The authored points of one section (a curve or detour), walked in order.
class WPSubPath : public Component {
public:
    std::vector<Vector3> posList;
};

class PathTD : public LevelManager {
public:
    bool isLinearPath = true;
    std::vector<Ref<Transform>> wpList;
    std::vector<WPSection> wpSectionList;
    bool createPathLine = true;
    float dynamicOffset = 1.0f;
    bool loop = false;
    int loopPoint = 0;
    bool showGizmo = true;
    Color gizmoColor{0.0f, 0.0f, 1.0f, 1.0f};

    InitOrder GetInitOrder() const override { return InitOrder::Path; }
    void Init() override;
    void Start() override;

    Vector3 GetSpawnPoint() const;
    Quaternion GetSpawnDirection() const;
    int GetPathWPCount() const { return static_cast<int>(wpList.size()); }
    // A copy for a plain section, the crossing's current route for a platform; empty outside the route.
    std::vector<Vector3> GetWPSectionPath(int ID) const;
    // The same into `out`, reusing its storage (walkers call it on every section change).
    void GetWPSectionPath(int ID, std::vector<Vector3>& out) const;
    float GetPathDistance(int wpID) const;
    bool ReachEndOfPath(int ID) const { return ID >= static_cast<int>(wpSectionList.size()); }
    int GetLoopPoint() const { return loopPoint; }
    bool IsLinearPath() const { return isLinearPath; }
    void CreatePathLine();
};

} // namespace vh
