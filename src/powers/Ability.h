// An ability of the energy pool: a database item the player casts on the level, and the numbers of its
// standard effect.
#pragma once

#include "core/KelvoItem.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "units/Dot.h"
#include "units/Slow.h"

#include <string>

namespace vh {

enum class _TargetType { Hostile = 0, Friendly = 1, Hybrid = 2 };

struct AbilityEffect {
    float duration = 0.0f;
    float damageMin = 0.0f;
    float damageMax = 0.0f;
    float stunChance = 0.0f;
    // Every number of a new effect is 0, the slow factor too, so an effect without a slow never slows.
    Slow slow = Slow(0.0f, 0.0f);
    Dot dot;
    float damageBuff = 0.0f;
    float rangeBuff = 0.0f;
    float cooldownBuff = 0.0f;
    float HPGainMin = 0.0f;
    float HPGainMax = 0.0f;

    // The slow and the dot of a copy last as long as the effect itself.
    AbilityEffect Clone() const {
        AbilityEffect e = *this;
        e.slow = slow.Clone();
        e.dot = dot.Clone();
        e.slow.duration = duration;
        e.dot.duration = duration;
        return e;
    }
};

struct Ability : KelvoItem {
    bool disableInAbilityManager = false;
    int cost = 10;
    float cooldown = 10.0f;
    float currentCD = 0.0f;
    bool requireTargetSelection = true;
    bool singleUnitTargeting = false;
    _TargetType targetType = _TargetType::Hostile;
    int maxUseCount = -1;
    int usedCount = 0;
    int usedRemained = -1;
    bool useDefaultEffect = true;
    AbilityEffect effect;
    float aoeRadius = 2.0f;
    float effectDelay = 0.25f;
    Ref<Transform> indicator;
    Ref<SceneObject> effectObj;
    bool destroyEffectObj = true;
    float destroyEffectDuration = 1.5f;
    bool useCustomDesp = false;
    std::string desp;

    // Sets the uses left and gives the ability its own aiming marker under the ability manager.
    void Init();
    // Counts the use, starts the cooldown on the manager and spawns the effect visual at `pos`.
    void Activate(Vector3 pos);
    // "" when it can be used now, otherwise the reason.
    std::string IsAvailable() const;
    float GetCost() const;
    float GetCooldown() const;
    float GetAOERadius() const;
    // The effect with the perk bonuses of this ability applied.
    AbilityEffect GetActiveEffect() const;
    std::string GetDesp() const;
    Ability Clone() const {
        Ability a = *this;
        a.effect = effect.Clone();
        return a;
    }
};

} // namespace vh
