// Content types of the first-person weapons.
#include "core/GameTypes.h"
#include "fps/FPSControl.h"
#include "fps/FPSWeapon.h"
#include "platform/assets/ContentRegistry.h"

namespace vh {

void RegisterFPSTypes(ContentRegistry& r) {
    // The timers and the active stat index are not registered, so a weapon begins with the
    // header's defaults for them: stat block 0, no cooldown and no reload under way.
    r.RegisterComponent<FPSWeapon>("FPSWeapon", [](TypeBuilder<FPSWeapon>& t) {
        t.Field("prefabID", &FPSWeapon::prefabID);
        t.Field("weaponName", &FPSWeapon::weaponName);
        t.Field("icon", &FPSWeapon::icon);
        t.Field("disableInFPSControl", &FPSWeapon::disableInFPSControl);
        t.Field("damageType", &FPSWeapon::damageType);
        t.Field("recoil", &FPSWeapon::recoil);
        t.Field("shootPoints", &FPSWeapon::shootPoints);
        // ActiveStat indexes this list without a bounds check and currentActiveStat starts at 0,
        // so content must supply at least one block.
        t.Field("stats", &FPSWeapon::stats);
        t.Field("currentAmmo", &FPSWeapon::currentAmmo);
        t.Field("reloadSound", &FPSWeapon::reloadSound);
        t.Field("desp", &FPSWeapon::desp);
    });
    // Binds settings and rig transforms only. The mode flags, both cameras, the weapon list and
    // availableIDList are not bound, so content cannot set them through this registration.
    r.RegisterComponent<FPSControl>("FPSControl", [](TypeBuilder<FPSControl>& t) {
        t.Field("recoilMode", &FPSControl::recoilMode);
        t.Field("aimSensitivity", &FPSControl::aimSensitivity);
        t.Field("unavailableIDList", &FPSControl::unavailableIDList);
        t.Field("currentWeaponID", &FPSControl::currentWeaponID);
        t.Field("weaponPivot", &FPSControl::weaponPivot);
        t.Field("cameraPivot", &FPSControl::cameraPivot);
        t.Field("camT", &FPSControl::camT);
        t.Field("useTowerWeapon", &FPSControl::useTowerWeapon);
    });
    r.RegisterComponent<FPSWeaponDB>(
        "FPSWeaponDB", [](TypeBuilder<FPSWeaponDB>& t) { t.Field("weaponList", &FPSWeaponDB::weaponList); });
}

} // namespace vh
