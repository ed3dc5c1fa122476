// A perk of the in-level tech tree: a database item the player buys during a level.
#pragma once

#include "core/KelvoItem.h"
#include "powers/PerkModifiers.h"
#include "units/UnitStat.h"

#include <string>
#include <vector>

namespace vh {

enum class _PerkType {
    NewTower = 0,
    NewAbility = 1,
    NewFPSWeapon = 2,
    GainLife = 3,
    LifeCap = 4,
    LifeRegen = 5,
    LifeWaveClearedBonus = 6,
    GainRsc = 7,
    RscRegen = 8,
    RscGain = 9,
    RscCreepKilledGain = 10,
    RscWaveClearedGain = 11,
    RscResourceTowerGain = 12,
    Tower = 13,
    TowerSpecific = 14,
    Ability = 15,
    AbilitySpecific = 16,
    FPSWeapon = 17,
    FPSWeaponSpecific = 18,
    EnergyRegen = 19,
    EnergyIncreaseCap = 20,
    EnergyCreepKilledBonus = 21,
    EnergyWaveClearedBonus = 22,
};

struct Perk : KelvoItem {
    std::string iconUnavailable;
    std::string iconPurchased;
    bool repeatable = false;
    bool purchased = false;
    int purchasedCount = 0;
    _PerkType type = _PerkType::NewTower;
    std::vector<int> cost;
    int minLevel = 1;
    int minWave = 0;
    int minPerkPoint = 0;
    std::vector<int> prereq;
    std::vector<int> itemIDList;
    int itemID = 0;
    float value = 0.0f;
    float valueAlt = 0.0f;
    std::vector<float> valueRscList;
    // Bonuses, so every number starts at 0 (a slow factor of 1 here would cancel every tower's slow).
    UnitStat stats = ZeroModifierStats();
    AbilityEffect effects = ZeroModifierEffect();
    float HP = 0.0f;
    float HPRegen = 0.0f;
    float HPStagger = 0.0f;
    float shield = 0.0f;
    float shieldRegen = 0.0f;
    float shieldStagger = 0.0f;
    float buildCost = 0.0f;
    float upgradeCost = 0.0f;
    float abCost = 0.0f;
    float abCooldown = 0.0f;
    float abAOERadius = 0.0f;
    std::string desp;

    // The gates in order: level, wave, perk points, unmet prerequisites. "" when it can be bought.
    std::string IsAvailable() const;
    // Charges the cost when `useRsc`; "" on success, otherwise the reason.
    std::string Purchase(bool useRsc);
    const std::vector<int>& GetCost() const { return cost; }
    // The purchased icon stays with the database record.
    Perk Clone() const {
        Perk p = *this;
        p.iconPurchased.clear();
        p.stats = stats.Clone();
        p.effects = effects.Clone();
        return p;
    }
};

} // namespace vh
