// What a unit or the first-person weapon fires: a projectile on an arcing path, a missile that veers off and
// then homes in, a beam drawn to the target, or an instant effect. A shot carries the attack resolved for it,
// delivers it to one unit or an area, spawns its effects and returns itself to the pool.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "units/AttackInstance.h"

#include <vector>

namespace vh {

class Collider;
class LineRenderer;
class TrailRenderer;
class Unit;

enum class _ShootObjectType {
    Projectile = 0,
    Missile = 1,
    Beam = 2,
    Effect = 3,
    FPSProjectile = 4,
    FPSBeam = 5,
    FPSEffect = 6
};

class ShootObject : public Component {
public:
    // A missile fired by hand homes on the creep nearest the aim within this cone and reach.
    static constexpr float kHandMissileLockAngle = 15.0f;
    static constexpr float kHandMissileLockRange = 60.0f;

    _ShootObjectType type = _ShootObjectType::Projectile;
    float speed = 5.0f;
    float beamDuration = 0.5f;
    Ref<Transform> shootPoint;
    bool hit = false;
    bool autoSearchLineRenderer = true;
    std::vector<Ref<LineRenderer>> lineList;
    std::vector<Ref<TrailRenderer>> trailList;
    Ref<SceneObject> shootEffect;
    bool destroyShootEffect = true;
    float destroyShootDuration = 1.5f;
    Ref<SceneObject> hitEffect;
    bool destroyHitEffect = true;
    float destroyHitDuration = 1.5f;
    Ref<SceneObject> destroyEffect;
    bool destroyDestroyEffect = true;
    float destroyDestroyDuration = 1.5f;
    AttackInstance attInstance;
    Ref<SceneObject> thisObj;
    Ref<Transform> thisT;
    float hitRadius = 0.1f;
    Ref<Unit> target;
    Vector3 targetPos;
    float maxShootAngle = 30.0f;
    float maxShootRange = 0.5f;
    float hitThreshold = 0.15f;
    float shootAngleY = 20.0f;
    float missileSpeedModifier = 1.0f;

    void Awake() override;

    // Fires a tower-type shot; called on an instance freshly spawned at the shoot point.
    void Shoot(const AttackInstance& attInst, Transform* sp);
    float GetMaxShootRange() const;
    float GetMaxShootAngle() const;
    // Fires a first-person shot along the muzzle's aim; no target is involved, except that a missile locks on
    // the creep nearest the aim.
    void ShootFPS(const AttackInstance& attInst, Transform* sp);
    // Delivers a tower-type shot at targetPos.
    void Hit();
    // Delivers a first-person shot: an area around the point for a weapon with an area range, otherwise the
    // carried attack on the creep that was hit. Anything else takes nothing.
    void FPSHit(Unit* hitUnit, Vector3 hitPoint);
    void OnTriggerEnter(Collider& other) override;
    void ShootEffect();
    void HitEffect(Vector3 tgtPos);
    void DestroyEffect(Vector3 tgtPos);

private:
    Routine ProjectileRoutine();
    Routine MissileRoutine();
    Routine MissileSpeedRoutine();
    Routine BeamRoutine();
    Routine EffectRoutine();
    Routine FPSProjectileRoutine();
    Routine FPSBeamRoutine(Ref<Transform> sp);
    Routine FPSEffectRoutine();
    void RefreshTargetPos();
    Unit* FindLockTarget() const;
    void LaunchHandMissile();
};

} // namespace vh
