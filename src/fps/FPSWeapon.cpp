#include "fps/FPSWeapon.h"

#include "powers/PerkManager.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {
// The weapon kind of the perk manager's status bonuses.
constexpr int kPerkSourceWeapon = 1;
} // namespace

float FPSWeapon::GetDamageMin() const {
    return std::max(0.0f, ActiveStat().damageMin * (1.0f + PerkManager::GetFPSWeaponDamage(prefabID)));
}
float FPSWeapon::GetDamageMax() const {
    return std::max(0.0f, ActiveStat().damageMax * (1.0f + PerkManager::GetFPSWeaponDamage(prefabID)));
}
float FPSWeapon::GetCooldown() const {
    return std::max(0.05f, ActiveStat().cooldown * (1.0f + PerkManager::GetFPSWeaponCD(prefabID)));
}
int FPSWeapon::GetClipSize() const {
    return static_cast<int>(std::trunc(ActiveStat().clipSize * (1.0f + PerkManager::GetFPSWeaponClipSize(prefabID))));
}
float FPSWeapon::GetReloadDuration() const {
    return std::max(0.05f, ActiveStat().reloadDuration * (1.0f + PerkManager::GetFPSWeaponReloadDuration(prefabID)));
}
float FPSWeapon::GetAOERange() const {
    return ActiveStat().aoeRadius * (1.0f + PerkManager::GetFPSWeaponAOERadius(prefabID));
}
float FPSWeapon::GetCritChance() const {
    return ActiveStat().crit.chance + PerkManager::GetFPSWeaponCritChance(prefabID);
}
float FPSWeapon::GetCritMultiplier() const {
    return ActiveStat().crit.dmgMultiplier + PerkManager::GetFPSWeaponCritMultiplier(prefabID);
}
float FPSWeapon::GetShieldBreak() const {
    return ActiveStat().shieldBreak + PerkManager::GetFPSWeaponShieldBreak(prefabID);
}
float FPSWeapon::GetShieldPierce() const {
    return ActiveStat().shieldPierce + PerkManager::GetFPSWeaponShieldPierce(prefabID);
}
Stun FPSWeapon::GetStun() const {
    return PerkManager::ModifyStunWithPerkBonus(ActiveStat().stun.Clone(), prefabID, kPerkSourceWeapon);
}
Slow FPSWeapon::GetSlow() const {
    return PerkManager::ModifySlowWithPerkBonus(ActiveStat().slow.Clone(), prefabID, kPerkSourceWeapon);
}
Dot FPSWeapon::GetDot() const {
    return PerkManager::ModifyDotWithPerkBonus(ActiveStat().dot.Clone(), prefabID, kPerkSourceWeapon);
}
InstantKill FPSWeapon::GetInstantKill() const {
    return PerkManager::ModifyInstantKillWithPerkBonus(ActiveStat().instantKill.Clone(), prefabID, kPerkSourceWeapon);
}

} // namespace vh
