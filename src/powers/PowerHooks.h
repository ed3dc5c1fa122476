// Where abilities and perks reach the spawn manager and the first-person control. The
// lead connects these at level start; unset, each gives the neutral answer documented beside it, so the
// perk tree and the abilities work in a level without those managers.
#pragma once

#include <functional>

namespace vh {

class FPSWeapon;
class UnitTower;

struct PowerHooks {
    // SpawnManager::GetCurrentWaveID(). Unset: -1 (before the first wave).
    static inline std::function<int()> currentWaveID;
    // Kelvo::GetDBFpsWeapon(id). Unset: no weapon, so a weapon perk unlocks nothing.
    static inline std::function<FPSWeapon*(int)> dbFpsWeapon;
    // FPSControl::AddNewWeapon(weapon). Unset: the weapon is only listed as unlocked.
    static inline std::function<void(FPSWeapon*)> addNewWeapon;

    static int CurrentWaveID() { return currentWaveID ? currentWaveID() : -1; }

    // Back to the neutral answers (tests, a new run).
    static void Reset() {
        currentWaveID = nullptr;
        dbFpsWeapon = nullptr;
        addNewWeapon = nullptr;
    }
};

} // namespace vh
