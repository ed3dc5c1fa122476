// Shots: flight of projectiles, missiles, beams and effects and their hit on one unit or an area; and the
// first-person shots that fly along the aim and hit whatever they meet.
#include "shots/ShootObject.h"

#include "core/Kelvo.h"
#include "core/ObjectPoolManager.h"
#include "fps/FPSWeapon.h"
#include "platform/Mathf.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "units/Unit.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {

// An effect that is not set spawns nothing, and an untimed one passes -1 as its duration.
void SpawnEffect(const Ref<SceneObject>& effect, Vector3 pos, Quaternion rot, bool timed, float duration) {
    if (SceneObject* e = effect.Get())
        ObjectPoolManager::Spawn(e, pos, rot, timed ? duration : -1.0f);
}

// What first-person shots can meet: everything but other shots, which fly through each other.
LayerMask FPSCastMask() {
    return ~LayerMask::Layer(Kelvo::GetLayerShootObject());
}

// Looks only on the collider's own object, so a collider on a child without a Unit of its own
// gives null, as does a null collider.
Unit* UnitOn(Collider* c) {
    return c ? c->sceneObject().GetComponent<Unit>() : nullptr;
}

} // namespace

void ShootObject::Awake() {
    thisObj = &sceneObject();
    thisT = &transform();
    sceneObject().layer = Kelvo::GetLayerShootObject();
    if (autoSearchLineRenderer) {
        for (LineRenderer* l : sceneObject().GetComponentsInChildren<LineRenderer>(true))
            lineList.push_back(l);
    }
    for (TrailRenderer* t : sceneObject().GetComponentsInChildren<TrailRenderer>(true))
        trailList.push_back(t);
    if (type == _ShootObjectType::FPSProjectile) {
        auto* sphere = sceneObject().GetComponent<SphereCollider>();
        // An authored collider keeps its own radius; only one added here gets 0.15.
        if (!sphere) {
            sphere = sceneObject().AddComponent<SphereCollider>();
            sphere->SetRadius(0.15f);
        }
        // Its hit comes from the contact, so it must report contacts with solid colliders too.
        sphere->SetIsTrigger(true);
        // The cast should be as wide as the collider really is, scale included.
        Vector3 scale = transform().lossyScale();
        // The largest axis counts, with its sign dropped: radius 0.15 at scale (1, -2, 1) gives
        // 0.3.
        hitRadius =
            sphere->radius() * Mathf::Max(std::fabs(scale.x), Mathf::Max(std::fabs(scale.y), std::fabs(scale.z)));
    }
    for (const Ref<SceneObject>* effect : {&shootEffect, &hitEffect, &destroyEffect}) {
        if (SceneObject* e = effect->Get())
            ObjectPoolManager::New(e, 2);
    }
}

float ShootObject::GetMaxShootRange() const {
    return type == _ShootObjectType::Projectile || type == _ShootObjectType::Missile ? maxShootRange : 1.0f;
}

float ShootObject::GetMaxShootAngle() const {
    return type == _ShootObjectType::Projectile || type == _ShootObjectType::Missile ? maxShootAngle : 0.0f;
}

// Launches a shot at a unit. Without a target the object goes straight back to the pool and no
// routine starts. Everything the flight routines read is set before one is started, and hit is
// cleared because a pooled object may still carry it from its last flight.
void ShootObject::Shoot(const AttackInstance& attInst, Transform* sp) {
    Unit* tgt = attInst.tgtUnit.Get();
    if (!tgt) {
        ObjectPoolManager::Unspawn(&sceneObject());
        return;
    }
    attInstance = attInst;
    target = tgt;
    targetPos = tgt->GetTargetT().position();
    hitThreshold = Mathf::Max(0.1f, tgt->hitThreshold);
    shootPoint = sp;
    // Turned before ShootEffect, which spawns the muzzle effect with this object's rotation.
    if (sp)
        transform().SetRotation(sp->rotation());
    ShootEffect();
    hit = false;
    switch (type) {
    case _ShootObjectType::Projectile:
        StartRoutine(ProjectileRoutine());
        break;
    case _ShootObjectType::Missile:
        StartRoutine(MissileRoutine());
        break;
    case _ShootObjectType::Beam:
        StartRoutine(BeamRoutine());
        break;
    case _ShootObjectType::Effect:
        StartRoutine(EffectRoutine());
        break;
    default:
        // First-person types fly only when the first-person weapon fires them.
        break;
    }
}

// Once the target is gone the last known position stays, so the shot still flies on and lands
// there.
void ShootObject::RefreshTargetPos() {
    if (Unit* t = target.Get())
        targetPos = t->GetTargetT().position();
}

// Flies an arc by steering only the pitch: the shot starts tilted above the direct line, and each
// step blends that launch pitch towards the direct one as the remaining distance shrinks. It ends
// through Hit on coming within hitThreshold of the target point.
Routine ShootObject::ProjectileRoutine() {
    Transform& t = transform();
    const Time& time = world().time;
    const float launchTime = time.time;
    t.LookAt(targetPos);
    float launchDistance = Vector3::Distance(t.position(), targetPos);
    // A negative pitch raises the nose, in proportion to the distance. With a maxShootRange of 20
    // and a maxShootAngle of 30, a target 10 away gives 15 degrees, and one at 20 or beyond the
    // full 30.
    t.SetRotation(t.rotation() *
                  Quaternion::Euler(-Mathf::Min(1.0f, launchDistance / maxShootRange) * maxShootAngle, 0.0f, 0.0f));
    const float launchPitch = t.eulerAngles().x;
    const float y0 = Mathf::Min(targetPos.y, t.position().y);
    const float totalDistance = launchDistance;
    while (true) {
        if (hit)
            co_return;
        RefreshTargetPos();
        Vector3 p = t.position();
        // Measured with the shot's height flattened to y0, so climbing along the arc does not
        // count as distance still to cover; g is the true distance and decides arrival.
        float f = Vector3::Distance(Vector3(p.x, y0, p.z), targetPos);
        float g = Vector3::Distance(p, targetPos);
        if (g < hitThreshold) {
            Hit();
            co_return;
        }
        // Capped at the distance left, so a fast shot cannot step past the target point and circle
        // back.
        const Vector3 stepAhead = Vector3::forward() * Mathf::Min(speed * time.deltaTime, g);
        // After 3.5 s the arc is dropped and the shot heads straight for the target, so a target
        // that keeps moving away cannot hold it in the curve.
        if (time.time - launchTime < 3.5f) {
            if (!(p == targetPos)) {
                Vector3 w = Quaternion::LookEulerAngles(targetPos - p);
                // The share of the way covered: with a total of 20 and 5 left, level is 0.75 and
                // the pitch is three quarters of the way to the direct line. A total of zero skips
                // the division and uses the direct line.
                float level = totalDistance > 0.0f ? 1.0f - Mathf::Min(1.0f, f / totalDistance) : 1.0f;
                Quaternion turn = Quaternion::EulerDirect(Mathf::LerpAngle(launchPitch, w.x, level), w.y, w.z);
                if (!t.parent()) {
                    // The turn and the step ahead along it in one write: the rotation stored is the turn
                    // normalised, so the step goes along that.
                    t.SetPositionAndRotation(p + turn.normalized() * stepAhead, turn);
                } else {
                    t.SetRotation(turn);
                    t.Translate(stepAhead, Space::Self);
                }
            } else {
                t.Translate(stepAhead, Space::Self);
            }
        } else {
            t.LookAt(targetPos);
            t.Translate(stepAhead, Space::Self);
        }
        // Checked again after the move, so an arrival counts in this step and not one step later.
        if (Vector3::Distance(t.position(), targetPos) < hitThreshold) {
            Hit();
            co_return;
        }
        co_await WaitFixedStep();
    }
}

// Runs beside MissileRoutine and shares missileSpeedModifier with it. The factor climbs from 0 to
// 1 within a second, quickly at first: at half a second it is already about 0.9.
Routine ShootObject::MissileSpeedRoutine() {
    float elapsed = 0.0f;
    while (elapsed < 1.0f) {
        missileSpeedModifier = std::sin(Mathf::PI * 0.5f * std::sin(Mathf::PI * 0.5f * elapsed));
        co_await NextFrame();
        elapsed += world().time.deltaTime;
    }
    missileSpeedModifier = 1.0f;
}

// Flies in two phases: the missile first swings to a random direction up and to one side, then,
// once the estimated flight time has passed, turns back towards the target ever more sharply.
Routine ShootObject::MissileRoutine() {
    Transform& t = transform();
    StartRoutine(MissileSpeedRoutine());
    Random& random = world().random;
    float a = random.Range(maxShootAngle * 0.5f, maxShootAngle);
    // The sideways bound is maxShootAngle, not shootAngleY: that is how the launch spread was tuned.
    float b = random.Range(shootAngleY * 0.5f, maxShootAngle);
    // An even chance of swinging to either side.
    if (random.Range(0.0f, 1.0f) > 0.5f)
        b = -b;
    t.LookAt(targetPos);
    Quaternion wanted = t.rotation() * Quaternion::Euler(-a, b, 0.0f);
    const float turnRate = random.Range(4.0f, 10.0f);
    const Vector3 start = t.position();
    const float totalDistance = Vector3::Distance(start, targetPos);
    const float estimate = totalDistance / speed;
    const Time& time = world().time;
    const float t0 = time.time;
    const float step = time.fixedDeltaTime;
    while (true) {
        if (hit)
            co_return;
        RefreshTargetPos();
        float d = Vector3::Distance(t.position(), targetPos);
        // Works out to the target's present distance from the launch point divided by speed, so
        // the first phase stretches or shrinks as the target moves. At speed 10, with 20 at launch
        // and 25 now, it is 2 + 0.5 = 2.5 s.
        float E = estimate - (totalDistance - Vector3::Distance(start, targetPos)) / speed;
        float now = time.time;
        if (now - t0 <= E) {
            t.SetRotation(Quaternion::Slerp(t.rotation(), wanted, step * turnRate));
        } else if (!(t.position() == targetPos)) {
            wanted = Quaternion::LookRotation(targetPos - t.position());
            // The share of the turn grows with lateness and with nearness: for E = 2, half a
            // second late and 10 away gives 0.025, and at 1 away 0.25.
            t.SetRotation(Quaternion::Slerp(t.rotation(), wanted, (now - t0 - E) / (d * E)));
        }
        if (d < hitThreshold) {
            Hit();
            co_return;
        }
        t.Translate(Vector3::forward() * Mathf::Min(speed * step * missileSpeedModifier, d), Space::Self);
        if (Vector3::Distance(t.position(), targetPos) < hitThreshold) {
            Hit();
            co_return;
        }
        co_await WaitFixedStep();
    }
}

// Redraws the line each frame from the muzzle to the target, and delivers the hit only after
// beamDuration has passed. If the muzzle goes away, its last position is kept.
Routine ShootObject::BeamRoutine() {
    const float launchTime = world().time.time;
    Vector3 muzzle = shootPoint ? shootPoint->position() : transform().position();
    while (true) {
        if (hit)
            co_return;
        RefreshTargetPos();
        if (Transform* sp = shootPoint.Get())
            muzzle = sp->position();
        float length = Vector3::Distance(muzzle, targetPos);
        // The beam stops short of the target point by the arrival distance.
        Vector3 end = muzzle + (targetPos - muzzle).normalized() * (length - hitThreshold);
        for (Ref<LineRenderer>& l : lineList) {
            if (LineRenderer* line = l.Get()) {
                line->SetPosition(0, muzzle);
                line->SetPosition(1, end);
            }
        }
        if (world().time.time - launchTime > beamDuration) {
            Hit();
            co_return;
        }
        co_await NextFrame();
    }
}

Routine ShootObject::EffectRoutine() {
    // The spot where the target stood when the shot was fired.
    co_await WaitSeconds(0.125f);
    // targetPos was not refreshed during the wait, so the effect and any blast are placed at the
    // stored spot, while a single target takes the hit wherever it has moved.
    Hit();
}

// The common end of the four types that fly at a target. It applies the damage and returns the
// object to the pool, so callers leave their routine directly afterwards.
void ShootObject::Hit() {
    hit = true;
    HitEffect(targetPos);
    attInstance.impactPoint = targetPos;
    // Fired by hand: delivered as every first-person shot is, by the weapon's area or on the creep struck.
    if (attInstance.srcWeapon) {
        Unit* struck = target.Get();
        // A destroyed unit is passed as null, but the point still goes along, so a weapon with an
        // area bursts there all the same.
        FPSHit(struck && !struck->destroyed ? struck : nullptr, targetPos);
        ObjectPoolManager::Unspawn(&sceneObject());
        return;
    }
    Unit* source = attInstance.srcUnit.Get();
    // A source that is gone counts as having no area, which leads to the single hit; it also
    // guarantees that source is not null in the area branch.
    float aoe = source ? source->GetAOERadius() : 0.0f;
    if (aoe <= 0.0f) {
        if (Unit* t = target.Get()) {
            t->ApplyEffect(attInstance);
            if (attInstance.destroy)
                DestroyEffect(targetPos);
        }
    } else {
        // Units whose collider reaches into the blast, not only those whose centre lies inside it.
        Physics::Get(world()).OverlapSphere(targetPos, aoe, LayerMask::FromBits(source->maskTarget), blastHits_);
        for (Collider* c : blastHits_) {
            Unit* u = c->sceneObject().GetComponent<Unit>();
            if (!u || u->destroyed)
                continue;
            // The unit aimed at takes the attack handed to Shoot, with no further Process here.
            // Every other unit in the blast gets an instance of its own, processed for that unit.
            if (u == target.Get()) {
                u->ApplyEffect(attInstance);
                if (attInstance.destroy)
                    DestroyEffect(targetPos);
            } else {
                AttackInstance splash(source, u);
                splash.Process();
                u->ApplyEffect(splash);
                if (splash.destroy)
                    DestroyEffect(u->transform().position());
            }
        }
    }
    ObjectPoolManager::Unspawn(&sceneObject());
}

// The counterpart of Shoot for shots fired by hand: no target is needed, as the routines find what
// they meet along the object's forward direction. Turning to the muzzle first therefore sets the
// aim as well as the effect's rotation.
void ShootObject::ShootFPS(const AttackInstance& attInst, Transform* sp) {
    shootPoint = sp;
    if (sp)
        transform().SetRotation(sp->rotation());
    ShootEffect();
    attInstance = attInst;
    hit = false;
    switch (type) {
    case _ShootObjectType::FPSProjectile:
        StartRoutine(FPSProjectileRoutine());
        break;
    case _ShootObjectType::FPSBeam:
        StartRoutine(FPSBeamRoutine(sp));
        break;
    case _ShootObjectType::FPSEffect:
        StartRoutine(FPSEffectRoutine());
        break;
    case _ShootObjectType::Missile:
        LaunchHandMissile();
        break;
    default:
        // The other tower types need a target; fired by hand they would never land.
        ObjectPoolManager::Unspawn(&sceneObject());
        break;
    }
}

// Picks the live creep with the smallest angle to the aim, not the closest one. Returns null if
// none is inside the cone and range.
Unit* ShootObject::FindLockTarget() const {
    const Vector3 from = transform().position();
    const Vector3 aim = transform().forward();
    LayerMask creeps = LayerMask::Layer(Kelvo::GetLayerCreep()) | LayerMask::Layer(Kelvo::GetLayerCreepF());
    Unit* best = nullptr;
    // Starting from the lock angle makes the comparison below reject whatever lies on or outside
    // the cone; of equal angles the first one found stays.
    float bestAngle = kHandMissileLockAngle;
    for (Collider* c : Physics::Get(world()).OverlapSphere(from, kHandMissileLockRange, creeps)) {
        Unit* u = UnitOn(c);
        if (!u || !u->isCreep || u->destroyed)
            continue;
        Vector3 to = u->GetTargetT().position() - from;
        // A creep whose target point practically coincides with the missile gives no usable
        // direction.
        if (to.sqrMagnitude() < 1e-6f)
            continue;
        float angle = Vector3::Angle(aim, to);
        if (angle < bestAngle) {
            bestAngle = angle;
            best = u;
        }
    }
    return best;
}

void ShootObject::LaunchHandMissile() {
    // A missile fired by hand locks on the creep nearest the aim; with none in the cone it flies to the
    // spot under the reticle and bursts there.
    if (Unit* lock = FindLockTarget()) {
        target = lock;
        targetPos = lock->GetTargetT().position();
        hitThreshold = Mathf::Max(0.1f, lock->hitThreshold);
    } else {
        // Must be cleared: a unit left from an earlier flight would make RefreshTargetPos pull the
        // missile away from this spot, and Hit would strike that unit.
        target = nullptr;
        Transform& t = transform();
        RaycastHit cast;
        targetPos = Physics::Get(world()).Raycast(t.position(), t.forward(), cast, kHandMissileLockRange, FPSCastMask())
                        ? cast.point
                        : t.position() + t.forward() * kHandMissileLockRange;
        hitThreshold = Mathf::Max(0.1f, hitThreshold);
    }
    StartRoutine(MissileRoutine());
}

// Only moves the shot; the hit itself is dealt in OnTriggerEnter. The cast looks one step ahead,
// since at speed 50 and a step of 0.02 s the shot jumps a whole unit and could pass through
// something thin.
Routine ShootObject::FPSProjectileRoutine() {
    Transform& t = transform();
    const float launchTime = world().time.time;
    while (true) {
        const float step = world().time.fixedDeltaTime;
        float s = speed * step;
        RaycastHit cast;
        if (Physics::Get(world()).SphereCast(t.position(), hitRadius, t.forward(), cast, s, FPSCastMask()))
            s = cast.distance + hitRadius; // into what it met, so the contact reports it
        t.Translate(Vector3::forward() * s, Space::Self);
        // A shot that has met nothing for 5 s goes back to the pool without a hit.
        if (world().time.time - launchTime > 5.0f) {
            ObjectPoolManager::Unspawn(&sceneObject());
            co_return;
        }
        co_await WaitFixedStep();
    }
}

// Other types ignore contacts. Setting hit first means that, of several contacts reported
// together, one alone deals damage and returns the object to the pool.
void ShootObject::OnTriggerEnter(Collider& other) {
    if (type != _ShootObjectType::FPSProjectile || hit)
        return;
    hit = true;
    Vector3 here = transform().position();
    attInstance.impactPoint = here;
    FPSHit(UnitOn(&other), here);
    HitEffect(here);
    ObjectPoolManager::Unspawn(&sceneObject());
}

Routine ShootObject::FPSBeamRoutine(Ref<Transform> sp) {
    // Parented to the muzzle, the beam sweeps with the aim.
    if (Transform* muzzle = sp.Get())
        transform().SetParent(muzzle, true);
    float elapsed = 0.0f;
    while (elapsed < beamDuration) {
        Transform& t = transform();
        RaycastHit cast;
        // The length drawn when nothing stands in the beam's way.
        float length = 9999.0f;
        if (Physics::Get(world()).SphereCast(t.position(), hitRadius, t.forward(), cast, Physics::kInfinity,
                                             FPSCastMask())) {
            length = cast.distance;
            // Only the first thing the beam meets takes the hit, however far it sweeps afterwards.
            if (!hit) {
                hit = true;
                attInstance.impactPoint = cast.point;
                FPSHit(UnitOn(cast.collider), cast.point);
                HitEffect(cast.point);
            }
        }
        for (Ref<LineRenderer>& l : lineList) {
            if (LineRenderer* line = l.Get()) {
                // The points are given in the object's own space, so the line runs from its origin
                // along its forward axis and turns with the muzzle between casts.
                line->useWorldSpace = false;
                if (line->positionCount() < 2)
                    line->SetPositionCount(2);
                line->SetPosition(0, Vector3::zero());
                line->SetPosition(1, Vector3(0.0f, 0.0f, length));
            }
        }
        co_await WaitFixedStep();
        elapsed += world().time.fixedDeltaTime;
    }
    // Detached before going back to the pool, or the pooled object would remain a child of the
    // muzzle and share its fate.
    transform().SetParent(nullptr, true);
    ObjectPoolManager::Unspawn(&sceneObject());
}

// Waits briefly, then makes a single cast with half the hit radius. A miss deals nothing, and in
// both cases the object stays another 0.1 s before it is returned.
Routine ShootObject::FPSEffectRoutine() {
    co_await WaitSeconds(0.05f);
    Transform& t = transform();
    RaycastHit cast;
    if (Physics::Get(world()).SphereCast(t.position(), hitRadius * 0.5f, t.forward(), cast, Physics::kInfinity,
                                         FPSCastMask())) {
        hit = true;
        attInstance.impactPoint = cast.point;
        FPSHit(UnitOn(cast.collider), cast.point);
        HitEffect(cast.point);
    }
    co_await WaitSeconds(0.1f);
    ObjectPoolManager::Unspawn(&sceneObject());
}

// Deals the damage of a shot fired by hand. With an area weapon hitUnit is ignored and creeps
// around hitPoint are struck, so hitting a wall still hurts those near it. Without an area, or
// with the weapon gone, only a live creep struck directly is affected.
void ShootObject::FPSHit(Unit* hitUnit, Vector3 hitPoint) {
    FPSWeapon* weapon = attInstance.srcWeapon.Get();
    float aoe = weapon ? weapon->GetAOERange() : 0.0f;
    if (aoe > 0.0f) {
        LayerMask creeps = LayerMask::Layer(Kelvo::GetLayerCreep()) | LayerMask::Layer(Kelvo::GetLayerCreepF());
        std::vector<Unit*> struck;
        for (Collider* c : Physics::Get(world()).OverlapSphere(hitPoint, aoe, creeps)) {
            Unit* u = UnitOn(c);
            // A unit with several colliders is still one unit caught in the blast.
            if (!u || u->destroyed || std::find(struck.begin(), struck.end(), u) != struck.end())
                continue;
            struck.push_back(u);
            // Each unit gets a fresh instance, so what Process works out for one does not carry
            // over to the next.
            AttackInstance blast;
            blast.srcWeapon = weapon;
            blast.tgtUnit = u;
            blast.impactPoint = hitPoint;
            blast.Process();
            u->ApplyEffect(blast);
        }
        return;
    }
    if (!hitUnit || !hitUnit->isCreep || hitUnit->destroyed)
        return;
    // The unit is known only now, and has to be in place before Process runs on the instance.
    attInstance.tgtUnit = hitUnit;
    attInstance.Process();
    hitUnit->ApplyEffect(attInstance);
}

void ShootObject::ShootEffect() {
    SpawnEffect(shootEffect, transform().position(), transform().rotation(), destroyShootEffect, destroyShootDuration);
}

void ShootObject::HitEffect(Vector3 tgtPos) {
    SpawnEffect(hitEffect, tgtPos, transform().rotation(), destroyHitEffect, destroyHitDuration);
}

// Takes the position from the caller because in a blast each destroyed unit has its own; the
// rotation is still the shot's, so this has to come before the object is returned to the pool.
void ShootObject::DestroyEffect(Vector3 tgtPos) {
    SpawnEffect(destroyEffect, tgtPos, transform().rotation(), destroyDestroyEffect, destroyDestroyDuration);
}

} // namespace vh
