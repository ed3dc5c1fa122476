// The in-level perk tree: the level's perk copies, purchases with their gates, the modifiers purchases add
// up to and, when enabled, the saved list of purchased perks. Its static getters answer what purchased perks
// add: global plus the modifier of the given ID. Without a perk manager in the scene every getter is neutral
// (0, empty lists, zero records).
#pragma once

#include "core/LevelManager.h"
#include "powers/Perk.h"
#include "powers/PerkModifiers.h"

#include <string>
#include <vector>

namespace vh {

class FPSWeapon;
class PreferenceStore;
class UnitTower;
struct Ability;

class PerkManager : public LevelManager {
public:
    int perkPoint = 0;
    std::vector<int> unavailableIDList;
    std::vector<int> availableIDList;
    std::vector<int> purchasedIDList;
    // Built once at Init and never resized, so pointers to its perks stay valid for the level.
    std::vector<Perk> perkList;
    static inline PerkManager* instance = nullptr;
    bool init = false;
    bool enableSave = false;
    bool enableLoad = false;
    std::vector<UnitTower*> unlockedTowerList;
    std::vector<Ability*> unlockedAbilityList;
    std::vector<FPSWeapon*> unlockedWeaponList;
    int lifeCap = 0;
    float lifeRegen = 0.0f;
    int lifeWaveClearedBonus = 0;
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
    PerkAbilityModifier emptyAbilityModifier;
    PerkAbilityModifier globalAbilityModifier;
    std::vector<PerkAbilityModifier> abilityModifierList;

    // Where purchases are saved and read back. Unset: the app's own store (Stores::OpenDefault), opened on
    // first use. Tests hand in a store of their own.
    static inline PreferenceStore* preferenceStore = nullptr;
    static PreferenceStore* GetPreferenceStore();

    static constexpr const char* kUnlockedPerkCountKey = "Kelvo_UnlockedPerkCount";
    static constexpr const char* kUnlockedPerkIDKey = "Kelvo_UnlockedPerk_ID_";

    InitOrder GetInitOrder() const override { return InitOrder::Perk; }
    void Init() override;
    void OnDestroy() override;

    static bool IsOn() { return instance != nullptr; }
    static PerkManager* GetInstance() { return instance; }
    static int GetPerkPoint();
    static std::vector<Perk*> GetPerkList();
    static Perk* GetPerk(int perkID);
    static std::string IsPerkAvailable(int perkID);
    static bool IsPerkPurchased(int perkID);
    static std::string PurchasePerk(int perkID, bool useRsc = true);
    static std::string PurchasePerk(Perk* perk, bool useRsc = true);
    // Deletes the saved purchases from the preference store.
    static void ClearProgress();
    static std::vector<UnitTower*> GetUnlockedTowerList();
    static std::vector<Ability*> GetUnlockedAbilityList();
    static std::vector<FPSWeapon*> GetUnlockedWeaponList();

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

    static float GetFPSWeaponDamage(int weaponID);
    static float GetFPSWeaponCD(int weaponID);
    static float GetFPSWeaponClipSize(int weaponID);
    static float GetFPSWeaponReloadDuration(int weaponID);
    static float GetFPSWeaponAOERadius(int weaponID);
    static float GetFPSWeaponShieldBreak(int weaponID);
    static float GetFPSWeaponShieldPierce(int weaponID);
    static float GetFPSWeaponCritChance(int weaponID);
    static float GetFPSWeaponCritMultiplier(int weaponID);
    static Stun GetFPSWeaponStunMultiplier(int weaponID);
    static Slow GetFPSWeaponSlowMultiplier(int weaponID);
    static Dot GetFPSWeaponDotMultiplier(int weaponID);
    static InstantKill GetFPSWeaponInstantKillMultiplier(int weaponID);

    static float GetAbilityCost(int abilityID);
    static float GetAbilityCooldown(int abilityID);
    static float GetAbilityAOERadius(int abilityID);
    static float GetAbilityDuration(int abilityID);
    static float GetAbilityDamage(int abilityID);
    static float GetAbilityStunChance(int abilityID);
    static float GetAbilityDamageBuff(int abilityID);
    static float GetAbilityRangeBuff(int abilityID);
    static float GetAbilityCooldownBuff(int abilityID);
    static float GetAbilityHPGain(int abilityID);
    static Slow GetAbilitySlowMultiplier(int abilityID);
    static Dot GetAbilityDotMultiplier(int abilityID);

    static int GetLifeCapModifier();
    static float GetLifeRegenModifier();
    static int GetLifeWaveClearedModifier();
    static std::vector<float> GetRscRegen();
    // The resource modifiers by resource, held by the manager (an empty list without one).
    static const std::vector<float>& GetRscGain();
    static const std::vector<float>& GetRscCreepKilled();
    static const std::vector<float>& GetRscWaveCleared();
    static const std::vector<float>& GetRscTowerGain();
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
    Perk* FindPerk(int perkID);
    std::string _PurchasePerk(Perk& perk, bool useRsc);
    void ApplyPerkEffect(const Perk& perk);
    void SaveProgress();
    void LoadProgress();

    const PerkTowerModifier& TowerModifier(int towerID) const;
    const PerkFPSWeaponModifier& WeaponModifier(int weaponID) const;
    const PerkAbilityModifier& AbilityModifier(int abilityID) const;
};

} // namespace vh
