// A weapon's ammunition, cooldown and reload, and its effective stats with the weapon perks applied.
#include "fps/FPSWeapon.h"

#include "fps/FPSControl.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/audio/AudioSystem.h"
#include "powers/PerkManager.h"
#include "shots/ShootObject.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {
// The weapon kind of the perk manager's status bonuses.
constexpr int kPerkSourceWeapon = 1;
} // namespace

void FPSWeapon::OnEnable() {
    reloadDuration = 0.0f;
    currentCD = 0.0f;
    // Shoot and Reload both refuse while this flag is set, and the routine that would have cleared
    // it is gone, so leaving it set would lock the weapon.
    reloading_ = false;
}

bool FPSWeapon::Shoot() {
    // Reload sets reloading_ before its routine puts a time into reloadDuration, so the flag
    // blocks shots from the very start of a reload.
    if (reloading_ || reloadDuration > 0.0f || currentCD > 0.0f)
        return false;
    if (currentAmmo < 1) {
        Reload();
        return false;
    }
    StartRoutine(CooldownRoutine());
    currentAmmo -= 1;
    if (currentAmmo < 1)
        Reload();
    return true;
}

void FPSWeapon::Reload() {
    // A second reload during a running one would reset the timer and complete twice.
    if (reloading_ || currentAmmo >= GetClipSize())
        return;
    if (!sceneObject().activeInHierarchy())
        return; // a stowed weapon runs no routines
    reloading_ = true;
    StartRoutine(ReloadRoutine());
}

float FPSWeapon::GetReloadProgress() const {
    // Runs from 0 to 1 and reads 1 when no reload is running: with 0.5 s left of 2 s it gives 1 -
    // 0.25 = 0.75.
    return 1.0f - reloadDuration / GetReloadDuration();
}

ShootObject* FPSWeapon::GetShootObject() const {
    return ActiveStat().shootObject.Get();
}

Routine FPSWeapon::CooldownRoutine() {
    currentCD = GetCooldown();
    while (currentCD > 0.0f) {
        // Time comes off before the wait. With a 0.05 s cooldown and a 0.02 s step, currentCD goes
        // 0.03, 0.01, -0.01, so the weapon is free two steps after the first subtraction.
        currentCD -= world().time.fixedDeltaTime;
        co_await WaitFixedStep();
    }
}

Routine FPSWeapon::ReloadRoutine() {
    FPSControl::StartReload(this);
    if (!reloadSound.empty())
        AudioSystem::Of(world()).package().PlayAt(world(), reloadSound, transform().position());
    reloadDuration = GetReloadDuration();
    while (reloadDuration > 0.0f) {
        reloadDuration -= world().time.deltaTime;
        co_await NextFrame();
    }
    // The last frame usually overshoots below zero, which would put GetReloadProgress above 1.
    reloadDuration = 0.0f;
    // The clip is set, not added to, so rounds left over are not counted on top. Its size is read
    // at the end, so a perk gained during the reload already applies.
    currentAmmo = GetClipSize();
    // Cleared before the completion call, so whoever reacts to it finds the weapon full and no
    // longer reloading.
    reloading_ = false;
    FPSControl::ReloadComplete(this);
}

float FPSWeapon::GetDamageMin() const {
    // The perk value is a fraction of the base: 20 damage with 0.25 gives 25. A bonus below -1
    // would turn damage negative, hence the floor at 0.
    return std::max(0.0f, ActiveStat().damageMin * (1.0f + PerkManager::GetFPSWeaponDamage(prefabID)));
}
float FPSWeapon::GetDamageMax() const {
    return std::max(0.0f, ActiveStat().damageMax * (1.0f + PerkManager::GetFPSWeaponDamage(prefabID)));
}
float FPSWeapon::GetCooldown() const {
    return std::max(0.05f, ActiveStat().cooldown * (1.0f + PerkManager::GetFPSWeaponCD(prefabID)));
}
int FPSWeapon::GetClipSize() const {
    // Fractions of a round are dropped: 10 rounds with a 0.25 bonus make 12.5, so the clip holds
    // 12.
    return static_cast<int>(std::trunc(ActiveStat().clipSize * (1.0f + PerkManager::GetFPSWeaponClipSize(prefabID))));
}
float FPSWeapon::GetReloadDuration() const {
    // The floor also keeps the divisor in GetReloadProgress above zero.
    return std::max(0.05f, ActiveStat().reloadDuration * (1.0f + PerkManager::GetFPSWeaponReloadDuration(prefabID)));
}
float FPSWeapon::GetAOERange() const {
    return ActiveStat().aoeRadius * (1.0f + PerkManager::GetFPSWeaponAOERadius(prefabID));
}
float FPSWeapon::GetCritChance() const {
    // Critical and shield perks are added as points, not scaled by the base: a chance of 0.1 with
    // a 0.05 bonus becomes 0.15.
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
    // The bonus goes onto a clone on each call, so it does not build up in the weapon's own stat
    // block. Slow, Dot and InstantKill work the same way.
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
