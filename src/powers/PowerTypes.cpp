// Content types of abilities and perks: the database records, their databases and the two level managers.
#include "core/GameTypes.h"
#include "core/ItemDatabases.h"
#include "platform/assets/ContentRegistry.h"
#include "platform/render/ParticleSystem.h"
#include "powers/AbilityManager.h"
#include "powers/PerkManager.h"

namespace vh {

// Describes the ability and perk content types to a ContentRegistry, pairing text names with C++
// types and members. Two enums come first, then the plain records AbilityEffect, Ability and Perk,
// then the components that hold lists of records or act as level managers. Each registration
// passes a lambda that fills in a TypeBuilder, and the lambdas capture nothing, so the function
// keeps no state outside the registry. Every field's text name is spelled exactly like its member.
// The compiler checks the member pointer but not the text, so a rename has to be made in both.
void RegisterPowerTypes(ContentRegistry& r) {
    // The numbers are written out instead of being taken from the enumerators, so they have to
    // agree with the values _TargetType declares.
    r.RegisterEnum<_TargetType>("_TargetType", {{"Hostile", 0}, {"Friendly", 1}, {"Hybrid", 2}});
    // Values run from 0 to 22 without a gap, one pair for each name. As literals they don't follow
    // a reordering of _PerkType: "RscRegen" stays 8 here even if its enumerator moves. A value
    // added to the enum gets a name in the registry only through a pair of its own.
    r.RegisterEnum<_PerkType>("_PerkType", {{"NewTower", 0},
                                            {"NewAbility", 1},
                                            {"NewFPSWeapon", 2},
                                            {"GainLife", 3},
                                            {"LifeCap", 4},
                                            {"LifeRegen", 5},
                                            {"LifeWaveClearedBonus", 6},
                                            {"GainRsc", 7},
                                            {"RscRegen", 8},
                                            {"RscGain", 9},
                                            {"RscCreepKilledGain", 10},
                                            {"RscWaveClearedGain", 11},
                                            {"RscResourceTowerGain", 12},
                                            {"Tower", 13},
                                            {"TowerSpecific", 14},
                                            {"Ability", 15},
                                            {"AbilitySpecific", 16},
                                            {"FPSWeapon", 17},
                                            {"FPSWeaponSpecific", 18},
                                            {"EnergyRegen", 19},
                                            {"EnergyIncreaseCap", 20},
                                            {"EnergyCreepKilledBonus", 21},
                                            {"EnergyWaveClearedBonus", 22}});
    // Chances, buffs and ranges are bound as separate plain fields. The two ends of a range, such
    // as damageMin and damageMax, are therefore set independently of each other, and this block
    // applies no ordering between them.
    r.RegisterRecord<AbilityEffect>("AbilityEffect", [](TypeBuilder<AbilityEffect>& t) {
        t.Field("duration", &AbilityEffect::duration);
        t.Field("damageMin", &AbilityEffect::damageMin);
        t.Field("damageMax", &AbilityEffect::damageMax);
        t.Field("stunChance", &AbilityEffect::stunChance);
        t.Field("slow", &AbilityEffect::slow);
        t.Field("dot", &AbilityEffect::dot);
        t.Field("damageBuff", &AbilityEffect::damageBuff);
        t.Field("rangeBuff", &AbilityEffect::rangeBuff);
        t.Field("cooldownBuff", &AbilityEffect::cooldownBuff);
        t.Field("HPGainMin", &AbilityEffect::HPGainMin);
        t.Field("HPGainMax", &AbilityEffect::HPGainMax);
    });
    // One flat record serves every kind of ability. Switches such as requireTargetSelection,
    // useDefaultEffect and useCustomDesp are registered beside the fields, with no condition
    // linking them, so a field is bound whatever the switches say.
    r.RegisterRecord<Ability>("Ability", [](TypeBuilder<Ability>& t) {
        t.Field("ID", &Ability::ID);
        t.Field("name", &Ability::name);
        t.Field("icon", &Ability::icon);
        t.Field("disableInAbilityManager", &Ability::disableInAbilityManager);
        t.Field("cost", &Ability::cost);
        t.Field("cooldown", &Ability::cooldown);
        t.Field("requireTargetSelection", &Ability::requireTargetSelection);
        t.Field("singleUnitTargeting", &Ability::singleUnitTargeting);
        t.Field("targetType", &Ability::targetType);
        t.Field("maxUseCount", &Ability::maxUseCount);
        t.Field("useDefaultEffect", &Ability::useDefaultEffect);
        t.Field("effect", &Ability::effect);
        t.Field("aoeRadius", &Ability::aoeRadius);
        t.Field("effectDelay", &Ability::effectDelay);
        t.Field("indicator", &Ability::indicator);
        t.Field("effectObj", &Ability::effectObj);
        t.Field("destroyEffectObj", &Ability::destroyEffectObj);
        t.Field("destroyEffectDuration", &Ability::destroyEffectDuration);
        t.Field("useCustomDesp", &Ability::useCustomDesp);
        t.Field("desp", &Ability::desp);
    });
    // Perks of every _PerkType share this record, and the type field tells them apart. Nothing
    // here restricts a field to certain types: abCooldown and shieldRegen are bound for a life
    // perk as well. A new kind of perk that needs another number needs a member in Perk and a line
    // here.
    r.RegisterRecord<Perk>("Perk", [](TypeBuilder<Perk>& t) {
        t.Field("ID", &Perk::ID);
        t.Field("name", &Perk::name);
        t.Field("icon", &Perk::icon);
        t.Field("iconUnavailable", &Perk::iconUnavailable);
        t.Field("iconPurchased", &Perk::iconPurchased);
        t.Field("repeatable", &Perk::repeatable);
        t.Field("type", &Perk::type);
        t.Field("cost", &Perk::cost);
        t.Field("minLevel", &Perk::minLevel);
        t.Field("minWave", &Perk::minWave);
        t.Field("minPerkPoint", &Perk::minPerkPoint);
        t.Field("prereq", &Perk::prereq);
        t.Field("itemIDList", &Perk::itemIDList);
        t.Field("itemID", &Perk::itemID);
        t.Field("value", &Perk::value);
        t.Field("valueAlt", &Perk::valueAlt);
        t.Field("valueRscList", &Perk::valueRscList);
        t.Field("stats", &Perk::stats);
        t.Field("effects", &Perk::effects);
        t.Field("HP", &Perk::HP);
        t.Field("HPRegen", &Perk::HPRegen);
        t.Field("HPStagger", &Perk::HPStagger);
        t.Field("shield", &Perk::shield);
        t.Field("shieldRegen", &Perk::shieldRegen);
        t.Field("shieldStagger", &Perk::shieldStagger);
        t.Field("buildCost", &Perk::buildCost);
        t.Field("upgradeCost", &Perk::upgradeCost);
        t.Field("abCost", &Perk::abCost);
        t.Field("abCooldown", &Perk::abCooldown);
        t.Field("abAOERadius", &Perk::abAOERadius);
        t.Field("desp", &Perk::desp);
    });
    // The database is registered as a component, unlike the records above, and its list is the
    // only field bound.
    r.RegisterComponent<AbilityDB>("AbilityDB",
                                   [](TypeBuilder<AbilityDB>& t) { t.Field("abilityList", &AbilityDB::abilityList); });
    r.RegisterComponent<PerkDB>("PerkDB", [](TypeBuilder<PerkDB>& t) { t.Field("perkList", &PerkDB::perkList); });
    // Base names LevelManager as the parent type, so the lines after it cover only what
    // PerkManager adds.
    r.RegisterComponent<PerkManager>("PerkManager", [](TypeBuilder<PerkManager>& t) {
        t.Base<LevelManager>();
        t.Field("unavailableIDList", &PerkManager::unavailableIDList);
        t.Field("enableSave", &PerkManager::enableSave);
        t.Field("enableLoad", &PerkManager::enableLoad);
    });
    r.RegisterComponent<AbilityIndicator>("AbilityIndicator", [](TypeBuilder<AbilityIndicator>& t) {
        t.Field("particleList", &AbilityIndicator::particleList);
    });
    // Shares the LevelManager base with PerkManager, and both bind an unavailableIDList of their
    // own instead of one through the base.
    r.RegisterComponent<AbilityManager>("AbilityManager", [](TypeBuilder<AbilityManager>& t) {
        t.Base<LevelManager>();
        t.Field("unavailableIDList", &AbilityManager::unavailableIDList);
        t.Field("defaultIndicator", &AbilityManager::defaultIndicator);
        t.Field("startWithFullEnergy", &AbilityManager::startWithFullEnergy);
        t.Field("onlyChargeOnSpawn", &AbilityManager::onlyChargeOnSpawn);
        t.Field("energyRate", &AbilityManager::energyRate);
        t.Field("fullEnergy", &AbilityManager::fullEnergy);
        t.Field("energy", &AbilityManager::energy);
    });
}

} // namespace vh
