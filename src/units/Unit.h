// Common base of towers and creeps: identity, hit points and shield with regeneration and stagger, the
// per-level stat blocks, and the modifiers buffs, ability boosts and perks lay on top. Every other part reads
// a unit's effective values through these getters, so all modifiers apply in one place.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Quaternion.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "units/AttackInstance.h"
#include "units/Buff.h"
#include "units/UnitStat.h"

#include <string>
#include <vector>

namespace vh {

class ShootObject;
class UnitAnimation;

enum class _TargetPriority { Nearest = 0, Weakest = 1, Toughest = 2, First = 3, Random = 4 };

class Unit : public Component {
public:
    // Raised for every attack that lands on a unit, with whether it destroyed it: the level's statistics
    // count damage and kills per attacker from it.
    static inline Event<Unit*, const AttackInstance&, bool> onAttackAppliedE;
    // What every fixed step of a unit reads comes first and together, so a crowd's step touches few cache
    // lines of each unit.
    bool isCreep = false;
    bool isTower = false;
    float defaultHP = 10.0f;
    float HP = 10.0f;
    float HPRegenRate = 0.0f;
    float HPStaggerDuration = 10.0f;
    float currentHPStagger = 0.0f;
    float defaultShield = 0.0f;
    float shield = 0.0f;
    float shieldRegenRate = 1.0f;
    float shieldStaggerDuration = 1.0f;
    float currentShieldStagger = 0.0f;
    bool destroyed = false;
    bool stunned = false;
    float slowMultiplier = 1.0f;
    float regenHPBuff = 0.0f;
    Ref<Transform> turretObject;
    Ref<Unit> target;
    int prefabID = -1;
    int instanceID = -1;
    std::string unitName = "unit";
    std::string iconSprite;
    bool useCustomDesp = false;
    std::string desp;
    int damageType = 0;
    int armorType = 0;
    float dodgeChance = 0.0f;
    bool immuneToCrit = false;
    bool immuneToSlow = false;
    bool immuneToStun = false;

    // Targeting and turret.
    Ref<Transform> targetPoint;
    float hitThreshold = 0.25f;
    std::vector<UnitStat> stats;
    int currentActiveStat = 0;
    Ref<ShootObject> localShootObject;
    _TargetPriority targetPriority = _TargetPriority::Random;
    Ref<Transform> barrelObject;
    std::vector<Ref<Transform>> shootPoints;
    bool rotateTurretAimInXAxis = true;
    float delayBetweenShootPoint = 0.0f;
    float turretRotateSpeed = 25.0f;
    float aimTolerance = 5.0f;
    bool targetInLOS = false;
    bool directionalTargeting = false;
    float dirScanAngle = 0.0f;
    float dirScanFOV = 60.0f;
    Quaternion dirScanRot;
    uint32_t maskTarget = 0;
    Ref<Transform> scanDirT;

    float stunDuration = 0.0f;
    std::vector<Slow> slowEffectList;
    Ref<SceneObject> destroyedEffObj;
    bool autoDestroyEff = true;
    float destroyEffDuration = 1.0f;
    Ref<SceneObject> thisObj;
    Ref<Transform> thisT;
    bool turretOnCooldown = false;
    std::vector<Ref<Unit>> buffedUnit;
    bool supportRoutineRunning = false;
    // The supporters whose buff this unit holds, each once. The values are read from the supporter's active
    // stat block whenever they are recomputed, so an upgraded or removed supporter leaves nothing stale.
    std::vector<Ref<Unit>> activeBuffList;
    float damageBuffMul = 0.0f;
    float cooldownBuffMul = 0.0f;
    float rangeBuffMul = 0.0f;
    float criticalBuffMod = 0.0f;
    float hitBuffMod = 0.0f;
    float dodgeBuffMod = 0.0f;
    float dmgABMul = 0.0f;
    float rangeABMul = 0.0f;
    float cdABMul = 0.0f;
    Ref<UnitAnimation> uAnimation;

    // Virtual operations of the unit kinds.
    virtual void IterateTargetPriority(int i);
    virtual void ChangeScanAngle(int angle);
    virtual void Destroyed(float delay = 0.0f);
    virtual float GetDistFromDestination() { return 0.0f; }
    virtual bool IsInConstruction() { return false; }

    // Creation step; subclasses call it from Awake after setting isCreep / isTower.
    void CreateUnit();
    // Entry into play (placement or spawn, also of a reused pooled object).
    void Init();
    void FixedUpdate() override;
    // A supporter that leaves play by any path takes its buff back.
    void OnDisable() override;
    void OnDestroy() override;

    bool IsCreep() const { return isCreep; }
    bool IsTower() const { return isTower; }
    bool IsDestroyed() const { return destroyed; }

    const UnitStat& ActiveStat() const { return stats[currentActiveStat]; }
    UnitStat& ActiveStat() { return stats[currentActiveStat]; }
    const UnitStat& GetBaseStats() const { return stats[0]; }

    // Perk bonuses: for towers from the perk manager by prefabID, 0 for creeps.
    float GetPerkMulHP() const;
    float GetPerkMulHPRegen() const;
    float GetPerkMulHPStagger() const;
    float GetPerkMulShield() const;
    float GetPerkMulShieldRegen() const;
    float GetPerkMulShieldStagger() const;
    float GetPerkMulDamage() const;
    float GetPerkMulCooldown() const;
    float GetPerkMulClipSize() const;
    float GetPerkMulReloadDuration() const;
    float GetPerkMulRange() const;
    float GetPerkMulAOERadius() const;
    float GetPerkModHit() const;
    float GetPerkModDodge() const;
    float GetPerkModCritChance() const;
    float GetPerkModCritMul() const;
    float GetPerkModShieldBreak() const;
    float GetPerkModShieldPierce() const;

    float GetDamageMin() const;
    float GetDamageMax() const;
    float GetCooldown() const;
    float GetRange() const;
    float GetRangeMin() const;
    float GetAOERadius() const;
    float GetHit() const;
    float GetDodge() const;
    float GetCritChance() const;
    float GetCritMultiplier() const;
    float GetShieldBreak() const;
    float GetShieldPierce() const;
    bool DamageShieldOnly() const;
    float GetFullHP() const;
    float GetFullShield() const;
    float GetHPRegenRate() const;
    float GetShieldRegenRate() const;
    float GetHPStaggerDuration() const;
    float GetShieldStaggerDuration() const;

    // For a creep the block's own record; for a tower a new record with the perk bonus on every call.
    Stun GetStun() const;
    Slow GetSlow() const;
    Dot GetDot() const;
    InstantKill GetInstantKill() const;
    Stun ModifyStunWithPerkBonus(Stun stun) const;
    Slow ModifySlowWithPerkBonus(Slow slow) const;
    Dot ModifyDotWithPerkBonus(Dot dot) const;
    InstantKill ModifyInstantKillWithPerkBonus(InstantKill instantKill) const;

    uint32_t GetTargetMask() const { return maskTarget; }
    const std::string& GetDespGeneral() const { return desp; }
    const vh::Buff& GetBuff() const { return ActiveStat().buff; }
    const std::vector<int>& GetResourceGain() const { return ActiveStat().rscGain; }
    Transform& GetTargetT() const;
    ShootObject* GetShootObject() const;
    // The launch range and angle turrets raise their barrels by; range 1 and angle 0 without a shoot object.
    float GetSOMaxRange() const;
    float GetSOMaxAngle() const;

    // Targeting: a scan every 0.1 s keeps one target by priority; the firing cycle shoots every cooldown.
    Routine ScanForTargetRoutine();
    Routine TurretRoutine();
    void ScanForTarget();
    int GetShootPointCount() const { return static_cast<int>(shootPoints.size()); }
    Vector3 GetTextOverlayPos() const;

    Ref<SceneObject> GetEffectObject() const { return ActiveStat().effectObject; }
    void SpawnEffectObject();

    void SetUnitAnimation(UnitAnimation* animation);
    void PlayAnimMove(float speed);
    void PlayAnimSpawn();
    void PlayAnimHit();
    float PlayAnimDestroyed();
    float PlayAnimDestination();
    void PlayAnimConstruct();
    void PlayAnimDeconstruct();
    float PlayAnimAttack();

    // Damage and status effects.
    void ApplyEffect(const AttackInstance& attInstance);
    void ApplyDamage(float dmg);
    void DamageHP(float dmg);
    void RestoreHP(float value);
    void ApplyStun(float duration);
    void ApplySlow(const Slow& slow);
    void ApplyDot(const Dot& dot);

    // Buffs received from support units (strongest value wins).
    void ResetBuff();
    void ResetSlow();
    void ResetSlowMultiplier();
    // Holds the supporter's buff (once per supporter) and recomputes the strongest values.
    void Buff(Unit& supporter);
    void UnBuff(Unit& supporter);
    // Drops supporters that are gone or destroyed, then takes the strongest of the rest's current buffs.
    void UpdateBuffStat();
    // Takes this support unit's buff back from every unit it buffs.
    void UnbuffAll();
    // This support unit's buff changed (another stat level): the units it buffs read it again.
    void RefreshBuffed();
    // Support units: every 0.1 s buff the units in range and take the buff back from those that left.
    Routine SupportRoutine();
    Routine SupportEffectRoutine();
    // Ability boosts for a duration; overlapping boosts add up.
    void ABBuffDamage(float value, float duration);
    void ABBuffRange(float value, float duration);
    void ABBuffCooldown(float value, float duration);

protected:
    // A fixed step's unit work: regeneration, stagger, the aim step.
    void UnitStep(float dt);
    // UnitStep with its common case inline: a unit with nothing regenerating, no turret and no target only
    // runs its staggers down. Read from the fields themselves each step, so it can never go stale.
    void QuickUnitStep(float dt) {
        if (regenHPBuff == 0.0f && !(HPRegenRate > 0.0f) && !(defaultShield > 0.0f && shieldRegenRate > 0.0f) &&
            !turretObject && !target) {
            currentHPStagger -= dt;
            currentShieldStagger -= dt;
            return;
        }
        UnitStep(dt);
    }
    // The aim step (turret and barrel towards the target) and a creep's idle turret, each fixed step.
    void AimStep(float dt);
    Routine StunRoutine();
    Routine SlowRoutine(Slow slow);
    Routine DotRoutine(Dot dot);
    Routine ReturnToPoolRoutine(float delay);
    Routine BoostRoutine(float Unit::*boost, float value, float duration);

private:
    // One token per entry of slowEffectList, so a slow's timer removes its own entry.
    std::vector<int> slowTokens_;
    // Kept between scans so scanning allocates nothing once warm.
    std::vector<Unit*> scanCandidates_;
    int lastSlowToken_ = 0;
};

} // namespace vh
