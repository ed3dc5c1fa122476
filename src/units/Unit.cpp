// Unit stats, regeneration and stagger, damage and status effects, destruction.
#include "units/Unit.h"

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ObjectPoolManager.h"
#include "platform/Log.h"
#include "platform/Mathf.h"
#include "platform/NumberFormat.h"
#include "platform/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "powers/PerkManager.h"
#include "shots/ShootObject.h"
#include "ui/TextOverlay.h"
#include "units/UnitAnimation.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {
constexpr Color kDamageColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kHealColor{0.0f, 1.0f, 0.4f, 1.0f};
// The tower kind of the perk manager's status bonuses.
constexpr int kPerkSourceTower = 0;
} // namespace

// Caches the object and transform, and gives the unit its own transform as shoot point when none
// is set, so there is a place to fire from.
void Unit::CreateUnit() {
    thisObj = &sceneObject();
    thisT = &transform();
    if (shootPoints.empty())
        shootPoints.push_back(&transform());
    ResetBuff();
    // The first shoot object found among the stats becomes the fallback that GetShootObject
    // returns when the active stat has none. One that is already set is kept.
    if (!localShootObject) {
        for (const UnitStat& s : stats) {
            if (s.shootObject) {
                localShootObject = s.shootObject;
                break;
            }
        }
    }
}

// Units go back to a pool when destroyed, so what an earlier life left in these fields has to be
// cleared here. HP and shield start at their full values with perk bonuses included.
void Unit::Init() {
    destroyed = false;
    stunned = false;
    HP = GetFullHP();
    shield = GetFullShield();
    currentHPStagger = 0.0f;
    currentShieldStagger = 0.0f;
    ResetBuff();
    ResetSlow();
}

void Unit::FixedUpdate() {
    UnitStep(world().time.fixedDeltaTime);
}

// Regeneration comes before the stagger timers are lowered, so a timer that is still above zero at
// the start of a step blocks regeneration for that whole step. Aiming comes last and does not
// depend on either.
void Unit::UnitStep(float dt) {
    // Regeneration from a supporter's buff ignores the stagger, unlike the unit's own rate below.
    // The clamp keeps HP between 0 and the full value.
    if (regenHPBuff != 0.0f)
        HP = std::clamp(HP + regenHPBuff * dt, 0.0f, GetFullHP());
    if (HPRegenRate > 0.0f && currentHPStagger <= 0.0f)
        HP = std::clamp(HP + GetHPRegenRate() * dt, 0.0f, GetFullHP());
    // A unit whose defaultShield is 0 skips this branch, which is how a broken shield stays down
    // after ApplyEffect.
    if (defaultShield > 0.0f && shieldRegenRate > 0.0f && currentShieldStagger <= 0.0f)
        shield = std::clamp(shield + GetShieldRegenRate() * dt, 0.0f, GetFullShield());
    currentHPStagger -= dt;
    currentShieldStagger -= dt;
    AimStep(dt);
}

// --- perk bonuses -------------------------------------------------------------------------------------------

#define VH_TOWER_PERK(getter, query)                                                                                   \
    float Unit::getter() const {                                                                                       \
        return isTower ? PerkManager::query(prefabID) : 0.0f;                                                          \
    }

// Each getter asks the perk manager by prefabID for a tower and gives 0 for any other unit. Zero
// leaves the stat formulas below unchanged, so they need no tower check of their own.
VH_TOWER_PERK(GetPerkMulHP, GetTowerHP)
VH_TOWER_PERK(GetPerkMulHPRegen, GetTowerHPRegen)
VH_TOWER_PERK(GetPerkMulHPStagger, GetTowerHPStagger)
VH_TOWER_PERK(GetPerkMulShield, GetTowerShield)
VH_TOWER_PERK(GetPerkMulShieldRegen, GetTowerShieldRegen)
VH_TOWER_PERK(GetPerkMulShieldStagger, GetTowerShieldStagger)
VH_TOWER_PERK(GetPerkMulDamage, GetTowerDamage)
VH_TOWER_PERK(GetPerkMulCooldown, GetTowerCD)
VH_TOWER_PERK(GetPerkMulClipSize, GetTowerClipSize)
VH_TOWER_PERK(GetPerkMulReloadDuration, GetTowerReloadDuration)
VH_TOWER_PERK(GetPerkMulRange, GetTowerRange)
VH_TOWER_PERK(GetPerkMulAOERadius, GetTowerAOERadius)
VH_TOWER_PERK(GetPerkModHit, GetTowerHit)
VH_TOWER_PERK(GetPerkModDodge, GetTowerDodge)
VH_TOWER_PERK(GetPerkModCritChance, GetTowerCritChance)
VH_TOWER_PERK(GetPerkModCritMul, GetTowerCritMultiplier)
VH_TOWER_PERK(GetPerkModShieldBreak, GetTowerShieldBreakMultiplier)
VH_TOWER_PERK(GetPerkModShieldPierce, GetTowerShieldPierceMultiplier)

#undef VH_TOWER_PERK

// --- effective stats ----------------------------------------------------------------------------------------

float Unit::GetDamageMin() const {
    // Bonuses are summed before they multiply: base 10 with 0.2 from a support buff, 0.1 from an
    // ability and 0.3 from perks gives 10 * 1.6 = 16. The result never falls below 0.
    return std::max(0.0f, ActiveStat().damageMin * (1.0f + damageBuffMul + dmgABMul + GetPerkMulDamage()));
}
float Unit::GetDamageMax() const {
    return std::max(0.0f, ActiveStat().damageMax * (1.0f + damageBuffMul + dmgABMul + GetPerkMulDamage()));
}
float Unit::GetCooldown() const {
    // Here the bonuses shorten the value: 2 seconds with bonuses of 0.3 and 0.2 becomes 1 second.
    // A sum of 1 or more would give zero or less, so the floor of 0.05 seconds keeps the attack
    // and support cycles from running without a pause.
    return std::max(0.05f, ActiveStat().cooldown * (1.0f - cooldownBuffMul - cdABMul - GetPerkMulCooldown()));
}
float Unit::GetRange() const {
    return std::max(0.0f, ActiveStat().range * (1.0f + rangeBuffMul + rangeABMul + GetPerkMulRange()));
}
float Unit::GetRangeMin() const {
    return ActiveStat().minRange;
}
float Unit::GetAOERadius() const {
    return ActiveStat().aoeRadius * (1.0f + GetPerkMulAOERadius());
}
float Unit::GetHit() const {
    // Hit, dodge and critical values take their bonuses as plain additions, not as factors, and
    // are not clamped here.
    return ActiveStat().hit + hitBuffMod + GetPerkModHit();
}
float Unit::GetDodge() const {
    return dodgeChance + dodgeBuffMod + GetPerkModDodge();
}
float Unit::GetCritChance() const {
    return ActiveStat().crit.chance + criticalBuffMod + GetPerkModCritChance();
}
float Unit::GetCritMultiplier() const {
    return ActiveStat().crit.dmgMultiplier + GetPerkModCritMul();
}
float Unit::GetShieldBreak() const {
    return ActiveStat().shieldBreak + GetPerkModShieldBreak();
}
float Unit::GetShieldPierce() const {
    return ActiveStat().shieldPierce + GetPerkModShieldPierce();
}
bool Unit::DamageShieldOnly() const {
    return ActiveStat().damageShieldOnly;
}
float Unit::GetFullHP() const {
    // This is the upper bound for regeneration and healing and the value Init starts from, so a
    // perk raises all three together: 100 with a bonus of 0.25 gives 125.
    return defaultHP * (1.0f + GetPerkMulHP());
}
float Unit::GetFullShield() const {
    return defaultShield * (1.0f + GetPerkMulShield());
}
float Unit::GetHPRegenRate() const {
    return HPRegenRate * (1.0f + GetPerkMulHPRegen());
}
float Unit::GetShieldRegenRate() const {
    return shieldRegenRate * (1.0f + GetPerkMulShieldRegen());
}
float Unit::GetHPStaggerDuration() const {
    // A perk shortens the stagger, so the sign is reversed from the regeneration rates above: 10
    // seconds with a bonus of 0.2 leaves 8.
    return HPStaggerDuration * (1.0f - GetPerkMulHPStagger());
}
float Unit::GetShieldStaggerDuration() const {
    return shieldStaggerDuration * (1.0f - GetPerkMulShieldStagger());
}

// The status getters return records by value. Perks therefore change a copy made for this call,
// and the active stat block keeps its base numbers.
Stun Unit::GetStun() const {
    return isTower ? ModifyStunWithPerkBonus(ActiveStat().stun) : ActiveStat().stun;
}
Slow Unit::GetSlow() const {
    return isTower ? ModifySlowWithPerkBonus(ActiveStat().slow) : ActiveStat().slow;
}
Dot Unit::GetDot() const {
    return isTower ? ModifyDotWithPerkBonus(ActiveStat().dot) : ActiveStat().dot;
}
InstantKill Unit::GetInstantKill() const {
    return isTower ? ModifyInstantKillWithPerkBonus(ActiveStat().instantKill) : ActiveStat().instantKill;
}

Stun Unit::ModifyStunWithPerkBonus(Stun stun) const {
    return PerkManager::ModifyStunWithPerkBonus(stun.Clone(), prefabID, kPerkSourceTower);
}
Slow Unit::ModifySlowWithPerkBonus(Slow slow) const {
    return PerkManager::ModifySlowWithPerkBonus(slow.Clone(), prefabID, kPerkSourceTower);
}
Dot Unit::ModifyDotWithPerkBonus(Dot dot) const {
    return PerkManager::ModifyDotWithPerkBonus(dot.Clone(), prefabID, kPerkSourceTower);
}
InstantKill Unit::ModifyInstantKillWithPerkBonus(InstantKill instantKill) const {
    return PerkManager::ModifyInstantKillWithPerkBonus(instantKill.Clone(), prefabID, kPerkSourceTower);
}

// The point others aim at, and where damage text and the destruction effect appear. It falls back
// to the unit's own transform when no target point is set or it no longer exists.
Transform& Unit::GetTargetT() const {
    if (Transform* t = targetPoint.Get())
        return *t;
    return transform();
}

// The active stat's shoot object comes first, then the one CreateUnit picked. The result can still
// be null, so callers check it.
ShootObject* Unit::GetShootObject() const {
    if (ShootObject* s = ActiveStat().shootObject.Get())
        return s;
    return localShootObject.Get();
}

Vector3 Unit::GetTextOverlayPos() const {
    return GetTargetT().position() + Vector3(0.0f, 0.05f, 0.0f);
}

void Unit::SpawnEffectObject() {
    const UnitStat& s = ActiveStat();
    if (!s.effectObject)
        return;
    ObjectPoolManager::Spawn(s.effectObject.Get(), transform().position(), transform().rotation(),
                             s.autoDestroyEffect ? s.effectDuration : -1.0f);
}

// --- targeting and turret ----------------------------------------------------------------------------------

float Unit::GetSOMaxRange() const {
    // AimStep divides a distance by this range, so the value without a shoot object is 1 and not
    // 0. The matching angle below is then 0, which adds no tilt.
    ShootObject* so = GetShootObject();
    return so ? so->GetMaxShootRange() : 1.0f;
}

float Unit::GetSOMaxAngle() const {
    ShootObject* so = GetShootObject();
    return so ? so->GetMaxShootAngle() : 0.0f;
}

// Looks for a target every 0.1 seconds for as long as the routine runs, while AimStep and
// TurretRoutine act on the target it leaves in the shared field.
Routine Unit::ScanForTargetRoutine() {
    while (true) {
        ScanForTarget();
        co_await WaitSeconds(0.1f);
        // With reset-after-shoot the unit picks afresh after each cycle, never in the middle of one.
        if (GameControl::ResetTargetAfterShoot())
            co_await WaitWhile([this] { return turretOnCooldown; });
    }
}

void Unit::ScanForTarget() {
    // A stunned unit, or one under construction, keeps the target it has; it is checked again once
    // scanning resumes.
    if (destroyed || IsInConstruction() || stunned)
        return;
    Transform& t = transform();
    if (directionalTargeting) {
        // A tower's scan direction is its own rotation turned by dirScanAngle about the vertical
        // axis. Other units scan straight ahead.
        dirScanRot = isTower ? t.rotation() * Quaternion::Euler(0.0f, dirScanAngle, 0.0f) : t.rotation();
        if (Transform* marker = scanDirT.Get())
            marker->SetRotation(dirScanRot);
    }
    const Vector3 pos = t.position();
    // Angle in degrees between the scan direction and the line from this unit to the other one.
    auto offCone = [&](const Unit& u) {
        Vector3 d = u.transform().position() - pos;
        return Quaternion::Angle(dirScanRot, Quaternion::LookRotation(d));
    };
    // Holding a target is looser than acquiring one: with a field of view of 60 degrees a
    // candidate must lie within 30 degrees, but a held target is dropped only at 36. The gap stops
    // a unit at the edge from being gained and lost in turn. A dropped target is not replaced
    // until the next scan.
    if (Unit* current = target.Get()) {
        // A valid target is kept, never replaced by a better one.
        if (current->destroyed || Vector3::Distance(pos, current->transform().position()) > GetRange())
            target = nullptr;
        else if (directionalTargeting && offCone(*current) >= dirScanFOV * 0.6f)
            target = nullptr;
        return;
    }
    std::vector<Unit*>& candidates = scanCandidates_;
    Kelvo::GetUnitInRange(pos, GetRange(), GetRangeMin(), LayerMask::FromBits(maskTarget), candidates);
    if (directionalTargeting)
        std::erase_if(candidates, [&](Unit* u) { return offCone(*u) > dirScanFOV * 0.5f; });
    Unit* pick = nullptr;
    if (!candidates.empty()) {
        switch (targetPriority) {
        // The strict comparison means that on equal distances the earlier candidate wins; the
        // cases below settle ties the same way.
        case _TargetPriority::Nearest: {
            float best = Mathf::Infinity;
            for (Unit* u : candidates) {
                float d = Vector3::Distance(pos, u->transform().position());
                if (d < best) {
                    best = d;
                    pick = u;
                }
            }
            break;
        }
        case _TargetPriority::Weakest: {
            float best = Mathf::Infinity;
            for (Unit* u : candidates) {
                if (u->HP < best) {
                    best = u->HP;
                    pick = u;
                }
            }
            break;
        }
        // The search starts from 0, so a candidate without HP above zero is not chosen, and the
        // pick can stay null.
        case _TargetPriority::Toughest: {
            float best = 0.0f;
            for (Unit* u : candidates) {
                if (u->HP > best) {
                    best = u->HP;
                    pick = u;
                }
            }
            break;
        }
        case _TargetPriority::Random:
        case _TargetPriority::First: {
            // The draw's upper bound is count - 1: with two or more candidates the last is never drawn.
            int count = static_cast<int>(candidates.size());
            // First also starts from this draw, so it advances the world's generator too when
            // there are several candidates. The drawn unit stands only if no candidate reports a
            // finite distance from its destination; otherwise the one with the least distance left
            // replaces it.
            pick = candidates[count == 1 ? 0 : world().random.Range(0, count - 1)];
            if (targetPriority == _TargetPriority::First) {
                float best = Mathf::Infinity;
                for (Unit* u : candidates) {
                    float d = u->GetDistFromDestination();
                    if (d < best) {
                        best = d;
                        pick = u;
                    }
                }
            }
            break;
        }
        }
    }
    // With no candidate this clears the target. A new target always starts as not aimed at, so
    // TurretRoutine holds its fire until AimStep has brought the weapon round.
    target = pick;
    targetInLOS = false;
}

// Turns the turret, and the barrel if there is one, a part of the way towards the target in each
// fixed step, then records whether the aim is close enough to fire.
void Unit::AimStep(float dt) {
    Transform* turret = turretObject.Get();
    Unit* tgt = target.Get();
    if (!tgt) {
        // An idle creep turret drifts back to facing forward; idle tower turrets stay where they are.
        if (isCreep && turret && !stunned)
            turret->SetLocalRotation(
                Quaternion::Slerp(turret->localRotation(), Quaternion::identity(), turretRotateSpeed * dt * 0.25f));
        return;
    }
    // The turret freezes and targetInLOS keeps its last value, so the firing routine checks these
    // two states itself.
    if (IsInConstruction() || stunned)
        return;
    // With nothing to turn, the unit counts as aimed as soon as it has a target.
    if (!turret) {
        targetInLOS = true;
        return;
    }
    const Vector3 P = tgt->GetTargetT().position();
    Transform* barrel = barrelObject.Get();
    float aimError;
    // One part does all the aiming here. Without aiming about the x axis the height difference is
    // dropped, so the turret only turns sideways.
    if (!barrel || !rotateTurretAimInXAxis) {
        Vector3 dir = P - turret->position();
        if (!rotateTurretAimInXAxis)
            dir.y = 0.0f;
        Quaternion wanted = Quaternion::LookRotation(dir);
        if (rotateTurretAimInXAxis) {
            float d = Vector3::Distance(turret->position(), P);
            // The tilt grows with distance up to the shoot object's maximum angle: at distance 10,
            // with range 20 and angle 40, it is 0.5 * 40 = 20 degrees, applied as -20 about x.
            // Beyond the maximum range the share stays at 1.
            wanted = wanted * Quaternion::Euler(-Mathf::Min(1.0f, d / GetSOMaxRange()) * GetSOMaxAngle(), 0.0f, 0.0f);
        }
        turret->SetRotation(Quaternion::Slerp(turret->rotation(), wanted, turretRotateSpeed * dt));
        aimError = Quaternion::Angle(turret->rotation(), wanted);
    } else {
        // Here the work is split: the turret turns sideways on the flattened direction and the
        // barrel adds the tilt. The turret has to move first, because the barrel's goal is built
        // on the rotation the turret has after this step.
        Vector3 flat = P - turret->position();
        flat.y = 0.0f;
        Quaternion turretWanted = Quaternion::LookRotation(flat);
        turret->SetRotation(Quaternion::Slerp(turret->rotation(), turretWanted, turretRotateSpeed * dt));
        float e = Quaternion::LookRotation(P - barrel->position()).eulerAngles().x;
        float m = Mathf::Min(1.0f, Vector3::Distance(turret->position(), P) / GetSOMaxRange());
        Quaternion barrelWanted = turret->rotation() * Quaternion::Euler(e - m * GetSOMaxAngle(), 0.0f, 0.0f);
        barrel->SetRotation(Quaternion::Slerp(barrel->rotation(), barrelWanted, turretRotateSpeed * dt));
        aimError = Quaternion::Angle(barrel->rotation(), barrelWanted);
    }
    // The flag tells only that the remaining angle is below the tolerance after this step's turn.
    // Nothing here tests for obstacles between the unit and its target.
    targetInLOS = aimError < aimTolerance;
}

// The firing cycle: wait until there is an aimed target, play the attack animation, resolve one
// attack, fire from each shoot point, then wait out the rest of the cooldown.
Routine Unit::TurretRoutine() {
    // ScanForTargetRoutine may be waiting on this flag, so a value left over from a cycle that was
    // cut short must not survive a restart.
    turretOnCooldown = false;
    std::erase_if(shootPoints, [](const Ref<Transform>& p) { return !p; });
    if (shootPoints.empty()) {
        Log::Warning("ShootPoint not assigned for unit - " + unitName + ", auto assigned", this);
        shootPoints.push_back(&transform());
    }
    // Prepares pooled copies of the shoot objects of all stats, not just the active one, before
    // the first shot is due.
    for (const UnitStat& s : stats) {
        if (ShootObject* so = s.shootObject.Get())
            ObjectPoolManager::New(&so->sceneObject(), 3);
    }
    co_await NextFrame();
    while (true) {
        // An idle turret is looked at each frame without being resumed.
        co_await WaitWhile([this] { return !target || stunned || IsInConstruction() || !targetInLOS; });
        turretOnCooldown = true;
        // The target is held separately because the scan may change the shared field during the
        // waits below. A Ref is used since the unit may be gone by the time the animation delay
        // ends.
        Ref<Unit> cycleTarget = target;
        float animationDelay = PlayAnimAttack();
        if (animationDelay > 0.0f)
            co_await WaitSeconds(animationDelay);
        // One record for the whole cycle: every shot carries the same resolved attack.
        AttackInstance attack(this, cycleTarget.Get());
        attack.Process();
        for (size_t i = 0; i < shootPoints.size(); ++i) {
            Transform* sp = shootPoints[i].Get();
            // Looked up again for each shoot point, because the loop can pause between shots and
            // the active stat may differ afterwards.
            ShootObject* so = GetShootObject();
            if (sp && so) {
                SceneObject* shot = ObjectPoolManager::Spawn(&so->sceneObject(), sp->position(), sp->rotation(), -1.0f);
                if (ShootObject* fired = shot ? shot->GetComponent<ShootObject>() : nullptr)
                    fired->Shoot(attack, sp);
            }
            if (delayBetweenShootPoint > 0.0f)
                co_await WaitSeconds(delayBetweenShootPoint);
        }
        // The time already spent is taken off, so the cycle as a whole lasts one cooldown: 2
        // seconds with an animation delay of 0.3 and three points 0.1 apart leaves 2 - 0.3 - 0.3 =
        // 1.4. The loop also pauses after the last point, which is why the full number of points
        // is counted.
        co_await WaitSeconds(GetCooldown() - animationDelay -
                             delayBetweenShootPoint * static_cast<float>(shootPoints.size()));
        if (GameControl::ResetTargetAfterShoot())
            target = nullptr;
        turretOnCooldown = false;
    }
}

// --- targeting operations shared by towers and creeps --------------------------------------------------------

void Unit::IterateTargetPriority(int i) {
    // Steps past either end land on the opposite end and carry no remainder: from 3, a step of 2
    // gives 5 and ends at 0. The bounds 0 and 4 must match the values of _TargetPriority.
    int next = static_cast<int>(targetPriority) + i;
    if (next > 4)
        next = 0;
    else if (next < 0)
        next = 4;
    targetPriority = static_cast<_TargetPriority>(next);
}

void Unit::ChangeScanAngle(int angle) {
    dirScanAngle = static_cast<float>(angle);
    dirScanRot = transform().rotation() * Quaternion::Euler(0.0f, static_cast<float>(angle), 0.0f);
    // Only an idle turret snaps to the new direction. One with a target is left to AimStep, and
    // the next scan decides whether that target still lies inside the cone.
    if (Transform* turret = turretObject.Get(); turret && !target)
        turret->SetLocalRotation(Quaternion::Euler(0.0f, static_cast<float>(angle), 0.0f));
}

// --- animation forwarders -----------------------------------------------------------------------------------

void Unit::SetUnitAnimation(UnitAnimation* animation) {
    uAnimation = animation;
    // The late update hook is switched on only once there is an animation. Passing null clears the
    // reference but does not switch the hook off.
    if (animation)
        SetHookDispatched(kLateUpdate, true);
}

void Unit::PlayAnimMove(float speed) {
    if (UnitAnimation* a = uAnimation.Get())
        a->PlayMove(speed);
}
void Unit::PlayAnimSpawn() {
    if (UnitAnimation* a = uAnimation.Get())
        a->PlaySpawn();
}
void Unit::PlayAnimHit() {
    if (UnitAnimation* a = uAnimation.Get())
        a->PlayHit();
}
// The animation calls that return a float give 0 when the unit has no animation, so a caller that
// waits for that time, as TurretRoutine does, goes straight on.
float Unit::PlayAnimDestroyed() {
    UnitAnimation* a = uAnimation.Get();
    return a ? a->PlayDestroyed() : 0.0f;
}
float Unit::PlayAnimDestination() {
    UnitAnimation* a = uAnimation.Get();
    return a ? a->PlayDestination() : 0.0f;
}
void Unit::PlayAnimConstruct() {
    if (UnitAnimation* a = uAnimation.Get())
        a->PlayConstruct();
}
void Unit::PlayAnimDeconstruct() {
    if (UnitAnimation* a = uAnimation.Get())
        a->PlayDeconstruct();
}
float Unit::PlayAnimAttack() {
    UnitAnimation* a = uAnimation.Get();
    return a ? a->PlayAttack() : 0.0f;
}

// --- damage and status effects ------------------------------------------------------------------------------

void Unit::ApplyEffect(const AttackInstance& att) {
    if (destroyed || att.missed)
        return;
    shield -= att.damageShield;
    HP -= att.damageHP;
    TextOverlay(GetTextOverlayPos(), FormatNumber(att.damage, "f0"), kDamageColor, 1.0f);
    PlayAnimHit();
    Kelvo::OnUnitDamaged(this);
    // Each hit restarts both timers, so steady fire holds back the unit's own regeneration in
    // UnitStep.
    currentHPStagger = GetHPStaggerDuration();
    currentShieldStagger = GetShieldStaggerDuration();
    const bool kills = att.destroy || HP <= 0.0f;
    // Raised before Destroyed, so listeners are told of the killing blow before the unit releases
    // its buffs and is sent back to the pool.
    onAttackAppliedE.Raise(this, att, kills);
    // A killing hit ends here, so no stun, slow or damage over time is started on a unit about to
    // leave.
    if (kills) {
        Destroyed(0.0f);
        return;
    }
    if (att.breakShield) {
        // The base value is cleared as well as the current one. Otherwise UnitStep would
        // regenerate the shield.
        defaultShield = 0.0f;
        shield = 0.0f;
    }
    if (att.stunned)
        ApplyStun(att.stun.duration);
    if (att.slowed)
        ApplySlow(att.slow);
    if (att.dotted)
        ApplyDot(att.dot);
}

// Takes HP directly and leaves the shield alone. It does not check for death, so ApplyDamage and
// DotRoutine do that after calling it.
void Unit::DamageHP(float dmg) {
    HP -= dmg;
    TextOverlay(GetTextOverlayPos(), FormatNumber(dmg, "f0"), kDamageColor, 1.0f);
    // The event comes before the animation here, the reverse of ApplyEffect.
    Kelvo::OnUnitDamaged(this);
    PlayAnimHit();
    currentHPStagger = HPStaggerDuration;
    currentShieldStagger = shieldStaggerDuration;
}

void Unit::ApplyDamage(float dmg) {
    DamageHP(dmg);
    if (HP <= 0.0f)
        Destroyed(0.0f);
}

// The text shows the amount offered, not the amount gained: 50 on a unit at 90 of 100 shows 50 and
// leaves HP at 100.
void Unit::RestoreHP(float value) {
    TextOverlay(GetTextOverlayPos(), FormatNumber(value, "f0"), kHealColor, 1.0f);
    HP = std::clamp(HP + value, 0.0f, GetFullHP());
}

void Unit::ApplyStun(float duration) {
    // A new stun replaces what is left of a running one, shorter or not.
    stunDuration = duration;
    // A running StunRoutine reads stunDuration every frame, so changing the field is enough and a
    // second routine would count it down twice as fast.
    if (!stunned)
        StartRoutine(StunRoutine());
}

Routine Unit::StunRoutine() {
    stunned = true;
    // Counts whole frames: 0.05 seconds at 0.02 per frame goes to 0.03, 0.01 and -0.01, so the
    // stun ends after three frames.
    while (stunDuration > 0.0f) {
        stunDuration -= world().time.deltaTime;
        co_await NextFrame();
    }
    stunned = false;
}

void Unit::ApplySlow(const Slow& slow) {
    StartRoutine(SlowRoutine(slow));
}

Routine Unit::SlowRoutine(Slow slow) {
    // Each application is its own entry with its own timer; remove that very entry when it runs out.
    int token = ++lastSlowToken_;
    // slowEffectList and slowTokens_ run in parallel, with the same index for the same slow, so
    // every insertion and removal has to touch both.
    slowEffectList.push_back(slow);
    std::vector<int>& tokens = slowTokens_;
    tokens.push_back(token);
    ResetSlowMultiplier();
    co_await WaitSeconds(slow.duration);
    auto it = std::find(tokens.begin(), tokens.end(), token);
    // ResetSlow may have emptied the lists during the wait. The token is then not found, and slows
    // applied since then are left alone.
    if (it != tokens.end()) {
        slowEffectList.erase(slowEffectList.begin() + (it - tokens.begin()));
        tokens.erase(it);
    }
    ResetSlowMultiplier();
}

void Unit::ResetSlow() {
    slowEffectList.clear();
    slowTokens_.clear();
    ResetSlowMultiplier();
}

void Unit::ResetSlowMultiplier() {
    if (slowEffectList.empty()) {
        slowMultiplier = 1.0f;
        return;
    }
    // Slows do not stack; the strongest one counts. Factors of 0.8 and 0.6 give 0.6, and when the
    // 0.6 runs out the factor returns to 0.8.
    float m = slowEffectList.front().slowMultiplier;
    for (const Slow& s : slowEffectList)
        m = std::min(m, s.slowMultiplier);
    slowMultiplier = std::max(0.0f, m);
}

void Unit::ApplyDot(const Dot& dot) {
    StartRoutine(DotRoutine(dot));
}

Routine Unit::DotRoutine(Dot dot) {
    // A zero (or negative) interval would mean endless ticks in one instant; such a dot ticks once, a frame
    // after it starts, so it can never stall the game.
    int ticks = dot.interval > 0.0f ? static_cast<int>(std::floor(dot.duration / dot.interval)) : 1;
    // The first tick comes one interval after the start, and a remainder is dropped: 2.5 seconds
    // at an interval of 1 gives two ticks.
    for (int i = 0; i < ticks; ++i) {
        if (dot.interval > 0.0f)
            co_await WaitSeconds(dot.interval);
        else
            co_await NextFrame();
        // The unit may have been destroyed by something else during the wait, and a further tick
        // must not destroy it again.
        if (destroyed)
            co_return;
        DamageHP(dot.value);
        if (HP <= 0.0f) {
            Destroyed(0.0f);
            co_return;
        }
    }
}

// Clears what this unit receives from supporters. What it gives to others is kept in buffedUnit
// and taken back by UnbuffAll.
void Unit::ResetBuff() {
    damageBuffMul = cooldownBuffMul = rangeBuffMul = criticalBuffMod = hitBuffMod = dodgeBuffMod = regenHPBuff = 0.0f;
    activeBuffList.clear();
}

void Unit::Buff(Unit& supporter) {
    // A supporter is listed at most once, so one removal in UnBuff is enough to end its influence.
    if (std::any_of(activeBuffList.begin(), activeBuffList.end(),
                    [&](const Ref<Unit>& r) { return r.Get() == &supporter; }))
        return;
    activeBuffList.push_back(&supporter);
    UpdateBuffStat();
}

void Unit::UnBuff(Unit& supporter) {
    auto it = std::find_if(activeBuffList.begin(), activeBuffList.end(),
                           [&](const Ref<Unit>& r) { return r.Get() == &supporter; });
    if (it == activeBuffList.end())
        return;
    activeBuffList.erase(it);
    UpdateBuffStat();
}

void Unit::UnbuffAll() {
    // Cleared first: taking a buff back may reach this unit again (a supporter buffs itself).
    std::vector<Ref<Unit>> buffed;
    buffed.swap(buffedUnit);
    for (Ref<Unit>& u : buffed) {
        if (Unit* unit = u.Get())
            unit->UnBuff(*this);
    }
}

// Makes each buffed unit read this supporter's buff again, which is needed when the buff's values
// change while the units stay in range.
void Unit::RefreshBuffed() {
    for (Ref<Unit>& u : buffedUnit) {
        if (Unit* unit = u.Get())
            unit->UpdateBuffStat();
    }
}

// Disabling and destroying both take the buffs back. If both happen, the second call finds an
// empty list and does nothing.
void Unit::OnDisable() {
    UnbuffAll();
}

void Unit::OnDestroy() {
    UnbuffAll();
}

// Every 0.1 seconds, compares the units in range with those already buffed, and buffs or releases
// only the difference. The flag set first also tells UpdateBuffStat to leave this unit's own range
// unbuffed.
Routine Unit::SupportRoutine() {
    supportRoutineRunning = true;
    StartRoutine(SupportEffectRoutine());
    co_await WaitSeconds(0.1f);
    // In the routine's frame, so they keep their capacity from one pass to the next.
    std::vector<Collider*> found;
    std::vector<Unit*> inRange;
    while (true) {
        if (!destroyed) {
            inRange.clear();
            Physics::Get(world()).OverlapSphere(transform().position(), GetRange(), LayerMask::FromBits(maskTarget),
                                                found);
            // A unit may have several colliders in the sphere, so duplicates are filtered out
            // before the comparison.
            for (Collider* c : found) {
                Unit* u = c->sceneObject().GetComponent<Unit>();
                if (u && !u->destroyed && std::find(inRange.begin(), inRange.end(), u) == inRange.end())
                    inRange.push_back(u);
            }
            // The index moves on only when an entry stays, because erasing shifts the next entry
            // into the same place. Entries that are gone or destroyed are dropped without UnBuff.
            for (size_t i = 0; i < buffedUnit.size();) {
                Unit* u = buffedUnit[i].Get();
                if (!u || u->destroyed) {
                    buffedUnit.erase(buffedUnit.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                if (std::find(inRange.begin(), inRange.end(), u) == inRange.end()) {
                    u->UnBuff(*this);
                    buffedUnit.erase(buffedUnit.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                ++i;
            }
            for (Unit* u : inRange) {
                bool held =
                    std::any_of(buffedUnit.begin(), buffedUnit.end(), [u](const Ref<Unit>& r) { return r.Get() == u; });
                if (!held) {
                    u->Buff(*this);
                    buffedUnit.push_back(u);
                }
            }
        }
        co_await WaitSeconds(0.1f);
    }
}

// Only spawns the visual effect, once per cooldown; the buffs themselves come from SupportRoutine.
// Stun and construction are waited out frame by frame before each spawn.
Routine Unit::SupportEffectRoutine() {
    co_await WaitSeconds(GetCooldown());
    while (true) {
        while (stunned || IsInConstruction())
            co_await NextFrame();
        SpawnEffectObject();
        co_await WaitSeconds(GetCooldown());
    }
}

// Each of these passes the member that the matching stat getter adds in, so one routine serves
// damage, range and cooldown.
void Unit::ABBuffDamage(float value, float duration) {
    StartRoutine(BoostRoutine(&Unit::dmgABMul, value, duration));
}
void Unit::ABBuffRange(float value, float duration) {
    StartRoutine(BoostRoutine(&Unit::rangeABMul, value, duration));
}
void Unit::ABBuffCooldown(float value, float duration) {
    StartRoutine(BoostRoutine(&Unit::cdABMul, value, duration));
}

Routine Unit::BoostRoutine(float Unit::*boost, float value, float duration) {
    // Overlapping boosts add up and each ends on its own timer; a boost cut off by deactivation keeps its value.
    this->*boost += value;
    co_await WaitSeconds(duration);
    this->*boost -= value;
}

void Unit::UpdateBuffStat() {
    damageBuffMul = cooldownBuffMul = rangeBuffMul = criticalBuffMod = hitBuffMod = dodgeBuffMod = regenHPBuff = 0.0f;
    // Pruned first, so the loop below can dereference every entry and ask it for its buff.
    std::erase_if(activeBuffList, [](const Ref<Unit>& r) { return !r || r->destroyed || r->stats.empty(); });
    for (const Ref<Unit>& supporter : activeBuffList) {
        const vh::Buff* b = &supporter->GetBuff();
        // For each stat the best supporter counts, not the sum: damage buffs of 0.2 and 0.5 give
        // 0.5. Because the fields start from 0, a negative buff has no effect. Rebuilding from
        // scratch lets a weaker buff take over when a stronger one leaves.
        damageBuffMul = std::max(damageBuffMul, b->damageBuff);
        cooldownBuffMul = std::max(cooldownBuffMul, b->cooldownBuff);
        // A support unit never has its own range buffed.
        if (!supportRoutineRunning)
            rangeBuffMul = std::max(rangeBuffMul, b->rangeBuff);
        criticalBuffMod = std::max(criticalBuffMod, b->criticalBuff);
        hitBuffMod = std::max(hitBuffMod, b->hitBuff);
        dodgeBuffMod = std::max(dodgeBuffMod, b->dodgeBuff);
        regenHPBuff = std::max(regenHPBuff, b->regenHP);
    }
}

// --- destruction --------------------------------------------------------------------------------------------

void Unit::Destroyed(float delay) {
    // Set first, since scans, attacks and running damage over time check this flag and stop on it.
    // Buffs given to others are released now, without waiting for the delay.
    destroyed = true;
    if (destroyedEffObj) {
        Transform& aim = GetTargetT();
        ObjectPoolManager::Spawn(destroyedEffObj.Get(), aim.position(), transform().rotation(),
                                 autoDestroyEff ? destroyEffDuration : -1.0f);
    }
    UnbuffAll();
    StartRoutine(ReturnToPoolRoutine(delay));
}

// The object is handed back to the pool rather than deleted, which is why Init has to restore its
// state for the next use.
Routine Unit::ReturnToPoolRoutine(float delay) {
    co_await WaitSeconds(delay);
    ObjectPoolManager::Unspawn(&sceneObject());
}

} // namespace vh
