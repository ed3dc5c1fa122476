// What purchased perks add up to, per tower, ability and first-person weapon (and globally).
#pragma once

#include "powers/Ability.h"
#include "units/UnitStat.h"

namespace vh {

// A stat block whose every field a perk getter reads starts at 0 (a new UnitStat has non-zero defaults).
inline UnitStat ZeroModifierStats() {
    UnitStat s;
    s.damageMin = s.damageMax = s.cooldown = s.clipSize = s.reloadDuration = s.range = s.aoeRadius = 0.0f;
    s.instantKill.HPThreshold = 0.0f;
    s.slow.slowMultiplier = 0.0f;
    return s;
}

// An ability effect used as a bonus: the slow factor starts at 0 like every other number.
inline AbilityEffect ZeroModifierEffect() {
    AbilityEffect e;
    e.slow.slowMultiplier = 0.0f;
    return e;
}

struct PerkTowerModifier {
    int prefabID = -1;
    float HP = 0.0f;
    float HPRegen = 0.0f;
    float HPStagger = 0.0f;
    float shield = 0.0f;
    float shieldRegen = 0.0f;
    float shieldStagger = 0.0f;
    float buildCost = 0.0f;
    float upgradeCost = 0.0f;
    UnitStat stats = ZeroModifierStats();
};

struct PerkAbilityModifier {
    int abilityID = -1;
    float cost = 0.0f;
    float cooldown = 0.0f;
    float aoeRadius = 0.0f;
    AbilityEffect effects = ZeroModifierEffect();
};

struct PerkFPSWeaponModifier {
    int prefabID = -1;
    UnitStat stats = ZeroModifierStats();
};

} // namespace vh
