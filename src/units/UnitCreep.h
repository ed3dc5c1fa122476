// A creep: a unit that walks a route towards the destination one fixed step at a time, re-routes when the
// grid route across a walkable platform changes, costs life on arrival and pays rewards when destroyed.
#pragma once

#include "platform/Event.h"
#include "units/Unit.h"
#include "waves/SubPath.h"

#include <vector>

namespace vh {

class CreepMovement;
class PathTD;

enum class _CreepType { Default = 0, Offense = 1, Support = 2 };

class UnitCreep : public Unit {
public:
    // Closer to its point than this, a creep has arrived there.
    static constexpr float kArrived = 0.005f;

    ~UnitCreep() override;
    // What a movement step reads, together (see Unit).
    _CreepType type = _CreepType::Default;
    bool flying = false;
    bool stopToAttack = false;
    float rotateSpd = 12.0f;
    float moveSpeed = 3.0f;
    bool rotateTowardsDestination = true;
    bool rotateTowardsDestinationX = true;
    Vector3 pathDynamicOffset;
    Ref<PathTD> path;
    std::vector<Vector3> subPath;
    int waypointID = 1;
    int subWaypointID = 0;
    float distFromDestination = 0.0f;

private:
    // Where the last step aimed and left the creep, and whether its turn had then come to rest: walking on
    // from there at the same point needs no new turn.
    Vector3 turnGoal_;
    Vector3 turnLeftAt_;
    Quaternion turnedTo_;
    bool turnSettled_ = false;
    // turnedTo_ equals itself as rotations compare, so finding the heading unchanged to the bit means it is
    // unchanged as StepTowards compares it.
    bool turnedToSelfSame_ = false;

public:
    int waveID = 0;
    int lifeCost = 1;
    int lifeValue = 0;
    std::vector<int> valueRscMin;
    std::vector<int> valueRscMax;
    int valueEnergyGain = 0;
    Ref<UnitCreep> spawnUponDestroyed;
    int spawnUponDestroyedCount = 0;
    float spawnUnitHPMultiplier = 0.5f;
    Ref<SceneObject> destinationEffObj;
    bool autoDestroydestinationEff = true;
    float destinationEffDuration = 1.0f;
    SubPathRef okpath;
    static inline Ref<Transform> dummyT;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // A creep is not dispatched for FixedUpdate: the world's creep movement pass calls FixedStep for every
    // creep in the order they entered play. Called directly, it does the same step.
    void FixedUpdate() override;
    void LateUpdate() override;
    // The unit work of a fixed step, then one movement step unless stunned or destroyed.
    void FixedStep(float dt);

    // The base unit's entry into play alone, for a creep placed without a route.
    using Unit::Init;
    void Init(PathTD* p, int ID, int wID, UnitCreep* parentUnit);

    float GetMoveSpeed() const { return moveSpeed * slowMultiplier; }
    float GetDistFromDestination() override { return distFromDestination; }
    Vector3 GetPathDynamicOffset() const { return pathDynamicOffset; }

    void SetSubPath(const std::vector<Vector3>& pathList);
    float CalculateDistFromDestination() const;
    bool MoveToPoint(Vector3 point);
    void ReachDestination();
    void ResetSubPath(SubPath& platformSubPath);
    void PathFinderCallback(std::vector<Vector3> pathList);
    void OnSubPathChanged(SubPath& platformSubPath);
    void OnBuild();
    void Destroyed(float delay = 0.0f) override;

private:
    friend class CreepMovement;

    // One movement step: towards the current point, then on to the next point or section.
    void MoveStep(float dt);
    bool StepTowards(Vector3 point, float dt);
    // The squared distance from which StepTowards no longer counts a creep as arrived.
    static float ArrivalSq();
    Routine ReRouteRoutine();

    EventToken pathChangedToken_;
    EventToken buildToken_;
    std::vector<int> reward_;
    // The movement pass this creep is in while enabled, and its place there (or -1).
    CreepMovement* mover_ = nullptr;
    int moverSlot_ = -1;
};

} // namespace vh
