// Content types of the first-person weapons.
#include "core/GameTypes.h"
#include "fps/FPSWeapon.h"
#include "platform/assets/ContentRegistry.h"

namespace vh {

void RegisterFPSTypes(ContentRegistry& r) {
    r.RegisterComponent<FPSWeapon>("FPSWeapon", [](TypeBuilder<FPSWeapon>& t) {
        t.Field("prefabID", &FPSWeapon::prefabID);
        t.Field("weaponName", &FPSWeapon::weaponName);
        t.Field("icon", &FPSWeapon::icon);
        t.Field("disableInFPSControl", &FPSWeapon::disableInFPSControl);
        t.Field("damageType", &FPSWeapon::damageType);
        t.Field("recoil", &FPSWeapon::recoil);
        t.Field("shootPoints", &FPSWeapon::shootPoints);
        t.Field("stats", &FPSWeapon::stats);
        t.Field("currentAmmo", &FPSWeapon::currentAmmo);
        t.Field("desp", &FPSWeapon::desp);
    });
    r.RegisterComponent<FPSWeaponDB>(
        "FPSWeaponDB", [](TypeBuilder<FPSWeaponDB>& t) { t.Field("weaponList", &FPSWeaponDB::weaponList); });
}

} // namespace vh
