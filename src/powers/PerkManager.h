// The in-level perk tree. Its static getters answer what purchased perks add: global plus the modifier of
// the given ID. Without a perk manager in the scene every getter is neutral (0, empty lists, zero records).
#pragma once

#include "core/LevelManager.h"
#include "platform/Ref.h"
#include "powers/PerkModifiers.h"

#include <vector>

namespace vh {

class UnitTower;

class PerkManager : public LevelManager {
public:
    int lifeCap = 0;
    float lifeRegen = 0.0f;
    int lifeWaveClearedBonus = 0;
    std::vector<Ref<UnitTower>> unlockedTowerList;
    std::vector<float> rscRegen;
    std::vector<float> rscGain;
    std::vector<float> rscCreepKilledGain;
    std::vector<float> rscWaveClearedGain;
    std::vector<float> rscRscTowerGain;
    float energyRegen = 0.0f;
    float energyCap = 0.0f;
    float energyCreepKilledBonus = 0.0f;
    float energyWaveClearedBonus = 0.0f;
    PerkTowerModifier emptyTowerModifier;
    PerkTowerModifier globalTowerModifier;
    std::vector<PerkTowerModifier> towerModifierList;
    PerkFPSWeaponModifier emptyFPSWeaponModifier;
    PerkFPSWeaponModifier globalFPSWeaponModifier;
    std::vector<PerkFPSWeaponModifier> FPSWeaponModifierList;
    static inline PerkManager* instance = nullptr;

    InitOrder GetInitOrder() const override { return InitOrder::Perk; }
    void Init() override;
    void OnDestroy() override;
    static bool IsOn() { return instance != nullptr; }
    // Towers made buildable by purchased perks; empty without a perk manager.
    static std::vector<UnitTower*> GetUnlockedTowerList();

    static float GetTowerHP(int towerID);
    static float GetTowerHPRegen(int towerID);
    static float GetTowerHPStagger(int towerID);
    static float GetTowerShield(int towerID);
    static float GetTowerShieldRegen(int towerID);
    static float GetTowerShieldStagger(int towerID);
    static float GetTowerBuildCost(int towerID);
    static float GetTowerUpgradeCost(int towerID);
    static float GetTowerDamage(int towerID);
    static float GetTowerCD(int towerID);
    static float GetTowerClipSize(int towerID);
    static float GetTowerReloadDuration(int towerID);
    static float GetTowerRange(int towerID);
    static float GetTowerAOERadius(int towerID);
    static float GetTowerHit(int towerID);
    static float GetTowerDodge(int towerID);
    static float GetTowerCritChance(int towerID);
    static float GetTowerCritMultiplier(int towerID);
    static float GetTowerShieldBreakMultiplier(int towerID);
    static float GetTowerShieldPierceMultiplier(int towerID);
    static Stun GetTowerStunMultiplier(int towerID);
    static Slow GetTowerSlowMultiplier(int towerID);
    static Dot GetTowerDotMultiplier(int towerID);
    static InstantKill GetTowerInstantKillMultiplier(int towerID);

    static Stun GetFPSWeaponStunMultiplier(int weaponID);
    static Slow GetFPSWeaponSlowMultiplier(int weaponID);
    static Dot GetFPSWeaponDotMultiplier(int weaponID);
    static InstantKill GetFPSWeaponInstantKillMultiplier(int weaponID);

    static int GetLifeCapModifier();
    static float GetLifeRegenModifier();
    static int GetLifeWaveClearedModifier();
    static std::vector<float> GetRscRegen();
    static std::vector<float> GetRscGain();
    static std::vector<float> GetRscCreepKilled();
    static std::vector<float> GetRscWaveCleared();
    static std::vector<float> GetRscTowerGain();
    static float GetEnergyRegenModifier();
    static float GetEnergyCapModifier();
    static float GetEnergyCreepKilledModifier();
    static float GetEnergyWaveClearedModifier();

    // `type` picks the source: 0 towers, 1 first-person weapons, 2 abilities (no stun or instant-kill source:
    // zeros). The record passed in is changed and returned.
    static Stun ModifyStunWithPerkBonus(Stun stun, int ID, int type = 0);
    static Slow ModifySlowWithPerkBonus(Slow slow, int ID, int type = 0);
    static Dot ModifyDotWithPerkBonus(Dot dot, int ID, int type = 0);
    static InstantKill ModifyInstantKillWithPerkBonus(InstantKill instantKill, int ID, int type = 0);

private:
    const PerkTowerModifier& TowerModifier(int towerID) const;
    const PerkFPSWeaponModifier& WeaponModifier(int weaponID) const;
    // The ability source of the slow and dot bonuses; the ability modifiers arrive with the ability tree.
    Slow AbilitySlowMultiplier(int abilityID) const;
    Dot AbilityDotMultiplier(int abilityID) const;
};

} // namespace vh
