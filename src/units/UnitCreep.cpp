// Creep movement along its route, arrival, destruction with rewards and released creeps, re-routing.
#include "units/UnitCreep.h"

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ObjectPoolManager.h"
#include "core/ResourceManager.h"
#include "platform/Mathf.h"
#include "platform/World.h"
#include "platform/physics/SphereCollider.h"
#include "powers/PerkManager.h"
#include "units/CreepMovement.h"
#include "units/UnitAnimation.h"
#include "waves/AbilityEnergy.h"
#include "waves/PathTD.h"
#include "waves/SpawnManager.h"

#include <algorithm>
#include <cmath>

namespace vh {

void UnitCreep::Awake() {
    isCreep = true;
    sceneObject().layer = flying ? Kelvo::GetLayerCreepF() : Kelvo::GetLayerCreep();
    CreateUnit();
    // LateUpdate only plays the walk animation; a creep without one stays out of that pass.
    if (!uAnimation)
        SetHookDispatched(kLateUpdate, false);
    SetHookDispatched(kFixedUpdate, false);
    if (!sceneObject().GetComponent<Collider>())
        sceneObject().AddComponent<SphereCollider>();
}

UnitCreep::~UnitCreep() {
    // Normally OnDisable already took it out; this covers a creep freed without one.
    if (mover_)
        mover_->Remove(*this);
}

void UnitCreep::OnEnable() {
    mover_ = &CreepMovement::Get(world());
    mover_->Add(*this);
    pathChangedToken_ = SubPath::onPathChangedE.Subscribe([this](SubPath& sp) { OnSubPathChanged(sp); });
    buildToken_ = WalkablePlatform::onBuildTowerE.Subscribe([this] { OnBuild(); });
}

void UnitCreep::OnDisable() {
    if (mover_)
        mover_->Remove(*this);
    Unit::OnDisable();
    pathChangedToken_ = {};
    buildToken_ = {};
}

void UnitCreep::Init(PathTD* p, int ID, int wID, UnitCreep* parentUnit) {
    Unit::Init();
    turnSettled_ = false;
    instanceID = ID;
    path = p;
    waveID = wID;
    okpath.Reset();
    Random& rng = world().random;
    const float o = p ? p->dynamicOffset : 0.0f;
    const float x = rng.Range(-o, o);
    const float z = rng.Range(-o, o);
    pathDynamicOffset = Vector3(x, 0.0f, z);
    transform().SetPosition(transform().position() + pathDynamicOffset);
    if (!parentUnit) {
        waypointID = 1;
        subWaypointID = 0;
        if (p)
            p->GetWPSectionPath(1, subPath);
        else
            subPath.clear();
        SetSubPath(subPath);
    } else {
        waypointID = parentUnit->waypointID;
        subWaypointID = parentUnit->subWaypointID;
        SetSubPath(parentUnit->subPath);
        defaultHP = parentUnit->defaultHP * parentUnit->spawnUnitHPMultiplier;
        defaultShield = parentUnit->defaultShield * parentUnit->spawnUnitHPMultiplier;
        HP = defaultHP;
        shield = defaultShield;
    }
    distFromDestination = CalculateDistFromDestination();
    if (type == _CreepType::Offense) {
        maskTarget = 1u << Kelvo::GetLayerTower();
        StartRoutine(ScanForTargetRoutine());
        StartRoutine(TurretRoutine());
    } else if (type == _CreepType::Support) {
        maskTarget = (1u << Kelvo::GetLayerCreep()) | (1u << Kelvo::GetLayerCreepF());
        StartRoutine(SupportRoutine());
    }
    const size_t rscCount = static_cast<size_t>(std::max(0, ResourceManager::GetResourceCount()));
    valueRscMin.resize(rscCount, 0);
    valueRscMax.resize(rscCount, 0);
    PlayAnimSpawn();
}

void UnitCreep::SetSubPath(const std::vector<Vector3>& pathList) {
    if (&pathList != &subPath)
        subPath.assign(pathList.begin(), pathList.end());
    // Flying creeps go straight across a section.
    if (flying && subPath.size() > 1) {
        const Vector3 first = subPath.front();
        const Vector3 last = subPath.back();
        subPath.assign({first, last});
    }
}

float UnitCreep::CalculateDistFromDestination() const {
    float d = 0.0f;
    if (subWaypointID >= 0 && subWaypointID < static_cast<int>(subPath.size())) {
        const size_t s = static_cast<size_t>(subWaypointID);
        d += Vector3::Distance(transform().position(), subPath[s]);
        for (size_t i = s + 1; i < subPath.size(); ++i)
            d += Vector3::Distance(subPath[i - 1], subPath[i]);
    }
    if (const PathTD* p = path.Get())
        d += p->GetPathDistance(waypointID + 1);
    return d;
}

void UnitCreep::FixedUpdate() {
    FixedStep(world().time.fixedDeltaTime);
}

void UnitCreep::FixedStep(float dt) {
    UnitStep(dt);
    if (!stunned && !destroyed)
        MoveStep(dt);
}

void UnitCreep::LateUpdate() {
    if (uAnimation)
        PlayAnimMove(moveSpeed * slowMultiplier);
}

void UnitCreep::MoveStep(float dt) {
    PathTD* p = path.Get();
    if (!p)
        return;
    if (subWaypointID < static_cast<int>(subPath.size()) &&
        StepTowards(subPath[static_cast<size_t>(subWaypointID)], dt))
        ++subWaypointID;
    // An empty section (a crossing without a route) counts as walked, so a creep never stalls on it.
    if (subWaypointID >= static_cast<int>(subPath.size())) {
        ++waypointID;
        subWaypointID = 0;
        if (waypointID < p->GetPathWPCount()) {
            p->GetWPSectionPath(waypointID, subPath);
            SetSubPath(subPath);
        } else {
            ReachDestination();
        }
    }
}

bool UnitCreep::MoveToPoint(Vector3 point) {
    return StepTowards(point, world().time.fixedDeltaTime);
}

float UnitCreep::ArrivalSq() {
    // The square root rounds monotonically, so the squares it leaves below the cut-off are exactly those below
    // one threshold; start next to it and walk to the first square that is not.
    float s = kArrived * kArrived;
    while (std::sqrt(s) >= kArrived)
        s = std::nextafter(s, 0.0f);
    while (std::sqrt(s) < kArrived)
        s = std::nextafter(s, Mathf::Infinity);
    return s;
}

bool UnitCreep::StepTowards(Vector3 point, float dt) {
    if (type == _CreepType::Offense && stopToAttack && target)
        return false;
    const Vector3 goal = point + pathDynamicOffset;
    Transform& t = transform();
    const Vector3 pos = t.position();
    const float d = Vector3::Distance(pos, goal);
    if (d < kArrived)
        return true;
    const float step = moveSpeed * slowMultiplier * dt;
    // d is the length of goal - pos to the last bit (and well above the normalising cut-off), so dividing by
    // it is exactly normalizing.
    const Vector3 toGoal = goal - pos;
    const Vector3 to = pos + Vector3{toGoal.x / d, toGoal.y / d, toGoal.z / d} * std::min(d, step);
    // A creep that faces the point it walks straight at keeps its heading; turning is only worked out when
    // the point changes, something else moved the creep, or the last turn had not come to rest.
    const bool straightOn = turnSettled_ && goal == turnGoal_ && pos == turnLeftAt_ && t.rotation() == turnedTo_;
    if (rotateTowardsDestination && moveSpeed > 0.0f && !straightOn) {
        Vector3 look = toGoal;
        if (!rotateTowardsDestinationX)
            look.y = 0.0f;
        const Quaternion wanted = Quaternion::LookRotation(look);
        const Quaternion turned = Quaternion::Slerp(t.rotation(), wanted, rotateSpd * dt);
        // The turn and the move in one write, so the collider hears of the step once.
        t.MoveAndTurnTo(to, turned);
        turnedTo_ = t.rotation();
        turnSettled_ = std::fabs(Quaternion::Dot(turned, wanted)) > 1.0f - 1e-7f;
        turnedToSelfSame_ = turnedTo_ == turnedTo_;
        turnGoal_ = goal;
    } else {
        t.MoveTo(to);
    }
    turnLeftAt_ = t.position();
    // The full step, even when the move was cut short at the point.
    distFromDestination -= step;
    return false;
}

void UnitCreep::ReachDestination() {
    if (SceneObject* eff = destinationEffObj.Get())
        ObjectPoolManager::Spawn(eff, transform().position(), transform().rotation(),
                                 autoDestroydestinationEff ? destinationEffDuration : -1.0f);
    PathTD* p = path.Get();
    const bool loops = p && p->loop;
    GameControl::OnCreepReachDestination(this);
    // A looping creep stays on the field, so it is counted out of its wave only when it is destroyed;
    // reporting every lap would clear waves while their creeps still walk.
    if (!loops)
        SpawnManager::OnCreepReachDestination(this);
    Kelvo::OnCreepDestination(this);
    if (!loops) {
        destroyed = true;
        StartRoutine(ReturnToPoolRoutine(PlayAnimDestination()));
        return;
    }
    if (!p->IsLinearPath()) {
        subWaypointID = 0;
        waypointID = p->GetLoopPoint();
        p->GetWPSectionPath(waypointID, subPath);
        SetSubPath(subPath);
    } else {
        // The last section is walked once more from its first point, then section loopPoint + 1 follows.
        waypointID = p->GetLoopPoint();
    }
}

void UnitCreep::Destroyed(float /*delay*/) {
    if (destroyed)
        return;
    destroyed = true;
    Random& rng = world().random;
    reward_.resize(valueRscMin.size());
    for (size_t i = 0; i < valueRscMin.size(); ++i) {
        const int hi = i < valueRscMax.size() ? valueRscMax[i] : valueRscMin[i];
        reward_[i] = rng.Range(valueRscMin[i], hi);
    }
    ResourceManager::GainResource(reward_, &PerkManager::GetRscCreepKilled(), true);
    AbilityEnergy::GainEnergy(static_cast<float>(valueEnergyGain) + PerkManager::GetEnergyCreepKilledModifier());
    if (lifeValue > 0)
        GameControl::GainLife(lifeValue);
    if (UnitCreep* released = spawnUponDestroyed.Get(); released && spawnUponDestroyedCount > 0) {
        for (int i = 0; i < spawnUponDestroyedCount; ++i) {
            const Vector3 jitter(rng.Range(-0.5f, 0.5f), 0.0f, rng.Range(-0.5f, 0.5f));
            SceneObject* obj = ObjectPoolManager::Spawn(&released->sceneObject(), transform().position() + jitter,
                                                        transform().rotation());
            UnitCreep* child = obj ? obj->GetComponent<UnitCreep>() : nullptr;
            if (!child)
                continue;
            child->waveID = waveID;
            // Registered before this creep is reported, so the wave cannot count as cleared in between.
            const int id = SpawnManager::AddDestroyedSpawn(child);
            child->Init(path.Get(), id, waveID, this);
        }
    }
    SpawnManager::OnUnitDestroyed(this);
    Kelvo::OnUnitCreepDestroyed(this);
    // The destroyed effect, the end of support buffs and the return to the pool after the animation.
    Unit::Destroyed(PlayAnimDestroyed());
}

void UnitCreep::OnSubPathChanged(SubPath& platformSubPath) {
    if (flying || destroyed)
        return;
    PathTD* p = path.Get();
    if (!p || platformSubPath.parentPath.Get() != p || platformSubPath.wpIDPlatform != waypointID)
        return;
    ResetSubPath(platformSubPath);
    const int section = platformSubPath.wpIDPlatform;
    if (section >= 0 && section < static_cast<int>(p->wpSectionList.size())) {
        const WPSection& s = p->wpSectionList[static_cast<size_t>(section)];
        okpath.platform = s.platform;
        okpath.ID = s.pathIDOnPlatform;
    }
}

void UnitCreep::ResetSubPath(SubPath& platformSubPath) {
    WalkablePlatform* platform = platformSubPath.parentPlatform.Get();
    if (!platform)
        return;
    if (!dummyT) {
        SceneObject* probe = world().CreateObject("dummyT");
        dummyT = &probe->transform();
    }
    Transform& probe = *dummyT.Get();
    const Vector3 pos = transform().position();
    probe.SetPosition(pos);
    if (subWaypointID >= 0 && subWaypointID < static_cast<int>(subPath.size()))
        probe.SetRotation(Quaternion::LookRotation(subPath[static_cast<size_t>(subWaypointID)] - pos));
    const Vector3 ahead = probe.position() + probe.forward() * (0.5f * platform->GetGridSize());
    NodeTD* start = platform->GetNearestNode(ahead);
    Ref<UnitCreep> self(this);
    // The answer may come after the creep moved on or died; it installs what it gets.
    platform->GetPath(start, platformSubPath.endN, [self](std::vector<Vector3> route) {
        if (UnitCreep* c = self.Get())
            c->PathFinderCallback(std::move(route));
    });
}

void UnitCreep::PathFinderCallback(std::vector<Vector3> pathList) {
    SetSubPath(pathList);
    subWaypointID = 0;
    distFromDestination = CalculateDistFromDestination();
}

void UnitCreep::OnBuild() {
    if (okpath && !destroyed)
        StartRoutine(ReRouteRoutine());
}

Routine UnitCreep::ReRouteRoutine() {
    co_await WaitSeconds(0.2f);
    SubPath* sp = okpath.Get();
    if (destroyed || !sp || sp->parentPath.Get() != path.Get() || sp->wpIDPlatform != waypointID)
        co_return;
    ResetSubPath(*sp);
    okpath.Reset();
}

} // namespace vh
