// One ability's numbers with perk bonuses, its availability, its use and its generated description.
#include "powers/Ability.h"

#include "core/ObjectPoolManager.h"
#include "platform/NumberFormat.h"
#include "platform/Quaternion.h"
#include "platform/assets/Resources.h"
#include "powers/AbilityManager.h"
#include "powers/PerkManager.h"

namespace vh {

// Sets up the per-run state: usedRemained starts at the use limit, or at -1 when maxUseCount is
// zero or less, meaning unlimited. The indicator field is then switched from the shared marker to
// this ability's own copy, so a second call would copy that copy and leave the first one under the
// manager.
void Ability::Init() {
    usedRemained = maxUseCount > 0 ? maxUseCount : -1;
    AbilityManager* manager = AbilityManager::instance;
    if (!indicator || !manager)
        return;
    // Each ability aims with its own copy of the marker, kept under the manager and hidden until it aims.
    SceneObject* copy = Instantiate(indicator->sceneObject(), &manager->transform());
    if (!copy)
        return;
    copy->SetActive(false);
    indicator = &copy->transform();
}

// Does not check IsAvailable or deduct energy here; it records the use, starts the cooldown and
// spawns the effect object at pos.
void Ability::Activate(Vector3 pos) {
    usedCount += 1;
    usedRemained -= 1;
    // The cooldown runs as a routine on the manager, so without a manager the use is still counted
    // but no cooldown starts here.
    if (AbilityManager* manager = AbilityManager::instance)
        manager->StartRoutine(manager->CooldownRoutine(this));
    // A duration of -1 is passed when the effect object is not meant to be destroyed on a timer.
    if (SceneObject* obj = effectObj.Get())
        ObjectPoolManager::Spawn(obj, pos, Quaternion::identity(), destroyEffectObj ? destroyEffectDuration : -1.0f);
}

// An empty string means the ability can be used; otherwise the text is the reason. The first
// failing check wins, so missing energy hides a running cooldown.
std::string Ability::IsAvailable() const {
    if (GetCost() > AbilityManager::GetEnergy())
        return "Insufficient Energy";
    if (currentCD > 0.0f)
        return "Ability is on cooldown";
    // With maxUseCount 3, usedCount values 0 to 2 pass and the third use brings it to 3, which
    // blocks. Zero or less sets no limit.
    if (maxUseCount > 0 && usedCount >= maxUseCount)
        return "Usage limit exceed";
    return "";
}

// The perk bonus is a fraction taken off: a cost of 50 with a bonus of 0.2 gives 40. The result is
// not rounded.
float Ability::GetCost() const {
    return static_cast<float>(cost) * (1.0f - PerkManager::GetAbilityCost(ID));
}

float Ability::GetCooldown() const {
    return cooldown * (1.0f - PerkManager::GetAbilityCooldown(ID));
}

float Ability::GetAOERadius() const {
    return aoeRadius * (1.0f + PerkManager::GetAbilityAOERadius(ID));
}

// Builds a new effect from the base values on each call and leaves the base untouched, so bonuses
// never compound across calls.
AbilityEffect Ability::GetActiveEffect() const {
    AbilityEffect e;
    e.duration = effect.duration * (1.0f + PerkManager::GetAbilityDuration(ID));
    float damageMul = 1.0f + PerkManager::GetAbilityDamage(ID);
    e.damageMin = effect.damageMin * damageMul;
    e.damageMax = effect.damageMax * damageMul;
    // The bonus scales the base chance rather than adding to it: 0.2 with a bonus of 0.5 becomes
    // 0.3, not 0.7.
    e.stunChance = effect.stunChance * (1.0f + PerkManager::GetAbilityStunChance(ID));
    // The slow and dot keep the base duration they got when the ability was copied; only their own perk
    // bonuses lengthen them.
    e.slow = PerkManager::ModifySlowWithPerkBonus(effect.slow.Clone(), ID, 2);
    e.dot = PerkManager::ModifyDotWithPerkBonus(effect.dot.Clone(), ID, 2);
    e.damageBuff = effect.damageBuff * (1.0f + PerkManager::GetAbilityDamageBuff(ID));
    e.rangeBuff = effect.rangeBuff * (1.0f + PerkManager::GetAbilityRangeBuff(ID));
    e.cooldownBuff = effect.cooldownBuff * (1.0f + PerkManager::GetAbilityCooldownBuff(ID));
    float hpMul = 1.0f + PerkManager::GetAbilityHPGain(ID);
    e.HPGainMin = effect.HPGainMin * hpMul;
    e.HPGainMax = effect.HPGainMax * hpMul;
    return e;
}

// Custom text is returned as is, without perk-adjusted numbers. Otherwise each effect that is
// present adds one line ending in a newline.
std::string Ability::GetDesp() const {
    if (useCustomDesp)
        return desp;
    AbilityEffect e = GetActiveEffect();
    bool aimed = requireTargetSelection;
    auto num = [](float v) { return FormatDefault(v); };
    auto whole = [](float v) { return FormatFixed(v, 0); };
    auto pct = [](float v) { return FormatFixed(static_cast<double>(v) * 100.0, 0); };
    std::string text;
    if (e.damageMax > 0.0f) {
        text += "Deals " + num(e.damageMin) + "-" + num(e.damageMax) +
                (aimed ? " to hostile target in range\n" : " to all hostile on the map\n");
    }
    // The effect's duration doubles as the stun length, so a chance without a duration prints
    // nothing.
    if (e.stunChance > 0.0f && e.duration > 0.0f) {
        text += pct(e.stunChance) +
                (aimed ? "% chance to stun hostile target for " : "% chance to stun all hostile on the map for ") +
                num(e.duration) + "s\n";
    }
    if (e.slow.IsValid()) {
        text += (aimed ? "Slows hostile target down for " : "Slows all hostile on the map down for ") +
                num(e.slow.duration) + "s\n";
    }
    float dotTotal = e.dot.GetTotalDamage();
    if (dotTotal > 0.0f) {
        text += "Deals " + whole(dotTotal) + (aimed ? " to hostile target over " : " to all hostile on the map over ") +
                num(e.dot.duration) + "s\n";
    }
    if (e.HPGainMax > 0.0f) {
        text += "Restore " + num(e.HPGainMin) + "-" + num(e.HPGainMax) +
                (aimed ? " of friendly target HP\n" : " of all tower HP\n");
    }
    // The buff lines need a positive duration too, though their text does not show it.
    if (e.duration > 0.0f && e.damageBuff > 0.0f) {
        text += (aimed ? "Increase friendly target damage by " : "Increase all towers damage by ") + pct(e.damageBuff) +
                "%\n";
    }
    if (e.duration > 0.0f && e.rangeBuff > 0.0f) {
        text +=
            (aimed ? "Increase friendly target range by " : "Increase all towers range by ") + pct(e.rangeBuff) + "%\n";
    }
    if (e.duration > 0.0f && e.cooldownBuff > 0.0f) {
        text += (aimed ? "Decrease friendly target cooldown by " : "Decrease all towers cooldown by ") +
                pct(e.cooldownBuff) + "%\n";
    }
    return text;
}

} // namespace vh
