// The perk getters: global modifier plus the modifier of the given ID (or the empty one).
#include "powers/PerkManager.h"

#include "units/UnitTower.h"

namespace vh {

namespace {

Stun SumStun(const UnitStat& a, const UnitStat& b) {
    return {a.stun.chance + b.stun.chance, a.stun.duration + b.stun.duration};
}
Slow SumSlow(const UnitStat& a, const UnitStat& b) {
    Slow s(a.slow.slowMultiplier + b.slow.slowMultiplier, a.slow.duration + b.slow.duration);
    return s;
}
Dot SumDot(const UnitStat& a, const UnitStat& b) {
    return {a.dot.duration + b.dot.duration, a.dot.interval + b.dot.interval, a.dot.value + b.dot.value};
}
InstantKill SumInstantKill(const UnitStat& a, const UnitStat& b) {
    return {a.instantKill.chance + b.instantKill.chance, a.instantKill.HPThreshold + b.instantKill.HPThreshold};
}
InstantKill ZeroInstantKill() {
    return {0.0f, 0.0f};
}
Slow ZeroSlow() {
    return {0.0f, 0.0f};
}

} // namespace

void PerkManager::Init() {
    if (!instance)
        instance = this;
}

void PerkManager::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

const PerkTowerModifier& PerkManager::TowerModifier(int towerID) const {
    for (const PerkTowerModifier& m : towerModifierList) {
        if (m.prefabID == towerID)
            return m;
    }
    return emptyTowerModifier;
}

const PerkFPSWeaponModifier& PerkManager::WeaponModifier(int weaponID) const {
    for (const PerkFPSWeaponModifier& m : FPSWeaponModifierList) {
        if (m.prefabID == weaponID)
            return m;
    }
    return emptyFPSWeaponModifier;
}

Slow PerkManager::AbilitySlowMultiplier(int) const {
    return ZeroSlow();
}
Dot PerkManager::AbilityDotMultiplier(int) const {
    return {};
}

#define VH_TOWER_FIELD(getter, field)                                                                                  \
    float PerkManager::getter(int towerID) {                                                                           \
        if (!instance)                                                                                                 \
            return 0.0f;                                                                                               \
        return instance->globalTowerModifier.field + instance->TowerModifier(towerID).field;                           \
    }

VH_TOWER_FIELD(GetTowerHP, HP)
VH_TOWER_FIELD(GetTowerHPRegen, HPRegen)
VH_TOWER_FIELD(GetTowerHPStagger, HPStagger)
VH_TOWER_FIELD(GetTowerShield, shield)
VH_TOWER_FIELD(GetTowerShieldRegen, shieldRegen)
VH_TOWER_FIELD(GetTowerShieldStagger, shieldStagger)
VH_TOWER_FIELD(GetTowerBuildCost, buildCost)
VH_TOWER_FIELD(GetTowerUpgradeCost, upgradeCost)
VH_TOWER_FIELD(GetTowerDamage, stats.damageMin)
VH_TOWER_FIELD(GetTowerCD, stats.cooldown)
VH_TOWER_FIELD(GetTowerClipSize, stats.clipSize)
VH_TOWER_FIELD(GetTowerReloadDuration, stats.reloadDuration)
VH_TOWER_FIELD(GetTowerRange, stats.range)
VH_TOWER_FIELD(GetTowerAOERadius, stats.aoeRadius)
VH_TOWER_FIELD(GetTowerHit, stats.hit)
VH_TOWER_FIELD(GetTowerCritChance, stats.crit.chance)
VH_TOWER_FIELD(GetTowerCritMultiplier, stats.crit.dmgMultiplier)
VH_TOWER_FIELD(GetTowerShieldBreakMultiplier, stats.shieldBreak)
VH_TOWER_FIELD(GetTowerShieldPierceMultiplier, stats.shieldPierce)

#undef VH_TOWER_FIELD

float PerkManager::GetTowerDodge(int) {
    return 0.0f;
}

Stun PerkManager::GetTowerStunMultiplier(int towerID) {
    if (!instance)
        return {};
    return SumStun(instance->globalTowerModifier.stats, instance->TowerModifier(towerID).stats);
}
Slow PerkManager::GetTowerSlowMultiplier(int towerID) {
    if (!instance)
        return ZeroSlow();
    return SumSlow(instance->globalTowerModifier.stats, instance->TowerModifier(towerID).stats);
}
Dot PerkManager::GetTowerDotMultiplier(int towerID) {
    if (!instance)
        return {};
    return SumDot(instance->globalTowerModifier.stats, instance->TowerModifier(towerID).stats);
}
InstantKill PerkManager::GetTowerInstantKillMultiplier(int towerID) {
    if (!instance)
        return ZeroInstantKill();
    return SumInstantKill(instance->globalTowerModifier.stats, instance->TowerModifier(towerID).stats);
}

Stun PerkManager::GetFPSWeaponStunMultiplier(int weaponID) {
    if (!instance)
        return {};
    return SumStun(instance->globalFPSWeaponModifier.stats, instance->WeaponModifier(weaponID).stats);
}
Slow PerkManager::GetFPSWeaponSlowMultiplier(int weaponID) {
    if (!instance)
        return ZeroSlow();
    return SumSlow(instance->globalFPSWeaponModifier.stats, instance->WeaponModifier(weaponID).stats);
}
Dot PerkManager::GetFPSWeaponDotMultiplier(int weaponID) {
    if (!instance)
        return {};
    return SumDot(instance->globalFPSWeaponModifier.stats, instance->WeaponModifier(weaponID).stats);
}
InstantKill PerkManager::GetFPSWeaponInstantKillMultiplier(int weaponID) {
    if (!instance)
        return ZeroInstantKill();
    return SumInstantKill(instance->globalFPSWeaponModifier.stats, instance->WeaponModifier(weaponID).stats);
}

int PerkManager::GetLifeCapModifier() {
    return instance ? instance->lifeCap : 0;
}
float PerkManager::GetLifeRegenModifier() {
    return instance ? instance->lifeRegen : 0.0f;
}
int PerkManager::GetLifeWaveClearedModifier() {
    return instance ? instance->lifeWaveClearedBonus : 0;
}
std::vector<float> PerkManager::GetRscRegen() {
    return instance ? instance->rscRegen : std::vector<float>{};
}
std::vector<float> PerkManager::GetRscGain() {
    return instance ? instance->rscGain : std::vector<float>{};
}
std::vector<float> PerkManager::GetRscCreepKilled() {
    return instance ? instance->rscCreepKilledGain : std::vector<float>{};
}
std::vector<float> PerkManager::GetRscWaveCleared() {
    return instance ? instance->rscWaveClearedGain : std::vector<float>{};
}
std::vector<float> PerkManager::GetRscTowerGain() {
    return instance ? instance->rscRscTowerGain : std::vector<float>{};
}
float PerkManager::GetEnergyRegenModifier() {
    return instance ? instance->energyRegen : 0.0f;
}
float PerkManager::GetEnergyCapModifier() {
    return instance ? instance->energyCap : 0.0f;
}
float PerkManager::GetEnergyCreepKilledModifier() {
    return instance ? instance->energyCreepKilledBonus : 0.0f;
}
float PerkManager::GetEnergyWaveClearedModifier() {
    return instance ? instance->energyWaveClearedBonus : 0.0f;
}

Stun PerkManager::ModifyStunWithPerkBonus(Stun stun, int ID, int type) {
    Stun m = type == 0 ? GetTowerStunMultiplier(ID) : type == 1 ? GetFPSWeaponStunMultiplier(ID) : Stun{};
    stun.chance *= 1.0f + m.chance;
    stun.duration *= 1.0f + m.duration;
    return stun;
}

Slow PerkManager::ModifySlowWithPerkBonus(Slow slow, int ID, int type) {
    Slow m = type == 0   ? GetTowerSlowMultiplier(ID)
             : type == 1 ? GetFPSWeaponSlowMultiplier(ID)
                         : (instance ? instance->AbilitySlowMultiplier(ID) : ZeroSlow());
    slow.slowMultiplier *= 1.0f - m.slowMultiplier;
    slow.duration *= 1.0f + m.duration;
    return slow;
}

Dot PerkManager::ModifyDotWithPerkBonus(Dot dot, int ID, int type) {
    Dot m = type == 0   ? GetTowerDotMultiplier(ID)
            : type == 1 ? GetFPSWeaponDotMultiplier(ID)
                        : (instance ? instance->AbilityDotMultiplier(ID) : Dot{});
    dot.duration *= 1.0f + m.duration;
    dot.value *= 1.0f + m.value;
    return dot;
}

InstantKill PerkManager::ModifyInstantKillWithPerkBonus(InstantKill instantKill, int ID, int type) {
    InstantKill m = type == 0   ? GetTowerInstantKillMultiplier(ID)
                    : type == 1 ? GetFPSWeaponInstantKillMultiplier(ID)
                                : ZeroInstantKill();
    instantKill.chance *= 1.0f + m.chance;
    instantKill.HPThreshold *= 1.0f + m.HPThreshold;
    return instantKill;
}

std::vector<UnitTower*> PerkManager::GetUnlockedTowerList() {
    std::vector<UnitTower*> out;
    if (instance)
        for (const Ref<UnitTower>& t : instance->unlockedTowerList)
            if (UnitTower* tower = t.Get())
                out.push_back(tower);
    return out;
}

} // namespace vh
