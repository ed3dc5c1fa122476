// A first-person weapon: its identity, muzzles and level stat blocks, and the effective stats the perk tree
// modifies. Firing, reloading and recoil belong to the first-person control.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "units/UnitStat.h"

#include <string>
#include <vector>

namespace vh {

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
    std::string desp;
    float reloadDuration = 0.0f;

    const UnitStat& ActiveStat() const { return stats[currentActiveStat]; }

    float GetDamageMin() const;
    float GetDamageMax() const;
    // Perk bonuses lengthen the cooldown (plus, not minus as for towers); never below 0.05 s.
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
};

// The database asset "DB_Kelvo/FPSWeaponDB": every first-person weapon template.
class FPSWeaponDB : public Component {
public:
    std::vector<Ref<FPSWeapon>> weaponList;
};

} // namespace vh
