// Where perks reach the first-person control, which is not built yet. The
// lead connects these at level start; unset, each gives the neutral answer documented beside it, so the
// perk tree and the abilities work in a level without those managers.
#pragma once

#include <functional>

namespace vh {

class FPSWeapon;
class UnitTower;

struct PowerHooks {
    // FPSControl::AddNewWeapon(weapon). Unset: the weapon is only listed as unlocked.
    static inline std::function<void(FPSWeapon*)> addNewWeapon;

    // Back to the neutral answers (tests, a new run).
    static void Reset() { addNewWeapon = nullptr; }
};

} // namespace vh
