// A first-person weapon: its identity, muzzles and level stat blocks, the effective stats the perk tree
// modifies, and its own ammunition, cooldown and reload. Aiming, firing and recoil belong to the first-person
// control.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Transform.h"
#include "units/UnitStat.h"

#include <string>
#include <vector>

namespace vh {

class ShootObject;

class FPSWeapon : public Component {
public:
    int prefabID = -1;
    std::string weaponName = "Weapon";
    std::string icon;
    bool disableInFPSControl = false;
    int damageType = 0;
    float recoil = 1.0f;
    std::vector<Ref<Transform>> shootPoints;
    std::vector<UnitStat> stats{UnitStat{}};
    int currentActiveStat = 0;
    float currentCD = 0.0f;
    int currentAmmo = 10;
    // The name of a sound item of the level's audio package; empty plays nothing.
    std::string reloadSound;
    std::string desp;
    float reloadDuration = 0.0f;

    const UnitStat& ActiveStat() const { return stats[currentActiveStat]; }

    // A weapon that was switched away lost its running reload and cooldown with its routines; the clip stays.
    void OnEnable() override;

    // One pull of the trigger: false while cooling down or reloading, and on an empty clip (which starts a
    // reload). A shot that empties the clip starts the reload at once.
    bool Shoot();
    // Starts a reload unless the clip is full or a reload already runs.
    void Reload();
    float GetReloadProgress() const;
    bool ReadyToFire() const { return !IsOnCooldown() && currentAmmo > 0; }
    bool IsOnCooldown() const { return currentCD > 0.0f; }
    bool OutOfAmmo() const { return currentAmmo <= 0; }
    bool IsReloading() const { return reloading_; }
    int GetCurrentAmmo() const { return currentAmmo; }
    ShootObject* GetShootObject() const;

    float GetDamageMin() const;
    float GetDamageMax() const;
    // Perk bonuses lengthen the cooldown (plus, not minus as for towers), so a faster-firing perk is authored
    // with a negative value; never below 0.05 s.
    float GetCooldown() const;
    int GetClipSize() const;
    float GetReloadDuration() const;
    float GetAOERange() const;
    float GetCritChance() const;
    float GetCritMultiplier() const;
    float GetShieldBreak() const;
    float GetShieldPierce() const;
    bool DamageShieldOnly() const { return ActiveStat().damageShieldOnly; }
    Stun GetStun() const;
    Slow GetSlow() const;
    Dot GetDot() const;
    InstantKill GetInstantKill() const;
    // Shots of one pull share the attack; a weapon without muzzles fires one shot.
    int GetShootPointCount() const { return shootPoints.empty() ? 1 : static_cast<int>(shootPoints.size()); }

private:
    Routine CooldownRoutine();
    Routine ReloadRoutine();

    bool reloading_ = false;
};

// The database asset "DB_Kelvo/FPSWeaponDB": every first-person weapon template.
class FPSWeaponDB : public Component {
public:
    std::vector<Ref<FPSWeapon>> weaponList;
};

} // namespace vh
