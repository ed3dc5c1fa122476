// Where abilities and perks reach the spawn manager, the build manager and the first-person control. The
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
    // BuildManager::AddNewTower(tower), for a tower perk. Unset: the tower is only listed as unlocked.
    static inline std::function<void(UnitTower*)> addNewTower;
    // BuildManager::GetGridSize(), the size of the single-unit aiming marker. Unset: 1.5.
    static inline std::function<float()> gridSize;
    // Kelvo::GetDBFpsWeapon(id). Unset: no weapon, so a weapon perk unlocks nothing.
    static inline std::function<FPSWeapon*(int)> dbFpsWeapon;
    // FPSControl::AddNewWeapon(weapon). Unset: the weapon is only listed as unlocked.
    static inline std::function<void(FPSWeapon*)> addNewWeapon;

    static int CurrentWaveID() { return currentWaveID ? currentWaveID() : -1; }
    static float GridSize() { return gridSize ? gridSize() : 1.5f; }

    // Back to the neutral answers (tests, a new run).
    static void Reset() {
        currentWaveID = nullptr;
        addNewTower = nullptr;
        gridSize = nullptr;
        dbFpsWeapon = nullptr;
        addNewWeapon = nullptr;
    }
};

} // namespace vh
