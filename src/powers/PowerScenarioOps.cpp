// Scenario operations and queries of abilities and perks. An ability can be aimed with the script's own
// pointer steps after "AbilityManager.SelectAbility", or cast straight at a world point.
#include "core/Kelvo.h"
#include "core/ScenarioRegistry.h"
#include "fps/FPSWeapon.h"
#include "powers/AbilityManager.h"
#include "powers/PerkManager.h"
#include "units/Unit.h"
#include "units/UnitTower.h"

namespace vh {

// The records some perk getters answer, for the log.
Json ScenarioValue(const Stun& v) {
    // ScenarioValue is overloaded by record type, and each overload turns its record into an
    // object keyed by the field names. A field added to the record stays out of the log until it
    // is added here too.
    return {{"chance", v.chance}, {"duration", v.duration}};
}
// These overloads stand outside the anonymous namespace below, which gives them external linkage,
// so code in other source files can call them.
Json ScenarioValue(const Slow& v) {
    // Perk modifier records start slowMultiplier at 0, so 0 in a perk getter's answer means no
    // bonus, not a full stop.
    return {{"duration", v.duration}, {"slowMultiplier", v.slowMultiplier}};
}
Json ScenarioValue(const Dot& v) {
    return {{"duration", v.duration}, {"interval", v.interval}, {"value", v.value}};
}
Json ScenarioValue(const InstantKill& v) {
    // HPThreshold starts at 0 in the perk modifiers as well, so a record of zeros reads as no
    // instant-kill bonus.
    return {{"chance", v.chance}, {"HPThreshold", v.HPThreshold}};
}

namespace {

// Takes a reference, so callers handle a null entry first. The record is a snapshot: currentCD and
// usedCount show the moment of the query. Cost and cooldown come straight from the ability's
// fields, not through PerkManager::GetAbilityCost or GetAbilityCooldown.
Json AbilityRecord(const Ability& a) {
    return {{"ID", a.ID},
            {"name", a.name},
            {"cost", a.cost},
            {"cooldown", a.cooldown},
            {"currentCD", a.currentCD},
            {"usedCount", a.usedCount},
            {"maxUseCount", a.maxUseCount},
            {"requireTargetSelection", a.requireTargetSelection},
            {"singleUnitTargeting", a.singleUnitTargeting}};
}

// The type goes out as its enum number, so reordering the enum changes what scripts see.
// Availability is worked out by IsAvailable at the time of the query, while the other values are
// stored fields.
Json PerkRecord(const Perk& p) {
    return {{"ID", p.ID},
            {"name", p.name},
            {"type", static_cast<int>(p.type)},
            {"cost", p.cost},
            {"purchased", p.purchased},
            {"purchasedCount", p.purchasedCount},
            {"repeatable", p.repeatable},
            {"available", p.IsAvailable()},
            {"prereq", p.prereq}};
}

// T is deduced from the list, so one helper serves towers, weapons, abilities and perks; the
// caller's function says where the name is found. The list may be a temporary, as nothing here
// outlives the call.
template <typename T, typename F> Json Names(const std::vector<T*>& list, F name) {
    // Starting from an array makes an empty list answer [] and not null.
    Json out = Json::array();
    // A null entry becomes null in the output and is not skipped, so positions match the source
    // list: a list with a null in the middle gives [name, null, name].
    for (T* item : list)
        out.push_back(item ? Json(name(*item)) : Json());
    return out;
}

// Shared gate for the queries that take an ability index. It answers the ability or an error that
// says what was wrong, and callers pass that error on through VH_TRY.
ErrorOr<Ability*> AbilityAt(const Json& args) {
    int index = VH_TRY(ArgInt(args, 0));
    // This test comes before the range test, so a scene without the manager gets its own message
    // and not a complaint about the index.
    if (!AbilityManager::IsOn())
        return MakeError("the scene has no AbilityManager");
    // Valid indexes run from 0 to count - 1: with 3 abilities, 2 passes while 3 and -1 are
    // refused. The message counts arguments from 1, although the code reads this one at position
    // 0.
    if (index < 0 || index >= AbilityManager::GetAbilityCount())
        return MakeError("argument 1: no ability at index " + std::to_string(index) + " (the level has " +
                         std::to_string(AbilityManager::GetAbilityCount()) + ")");
    // The cast to size_t relies on the negative test above; -1 would otherwise turn into a huge
    // index.
    return AbilityManager::GetAbilityList()[static_cast<size_t>(index)];
}

} // namespace

// Ties script names to handlers. The handlers capture nothing and reach the managers through
// static calls when they run, so registering needs no loaded level. The name strings are what
// scripts call, so renaming one breaks the scripts that use it.
void RegisterPowerScenarioOps(ScenarioRegistry& r) {
    // The message SelectAbility answers: "" when it fired or began waiting for the pointer.
    r.AddQuery(
        "AbilityManager.SelectAbility",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            // Called only for its checks: the ability is dropped, and a missing manager or a bad
            // index ends the query here, before SelectAbility sees the index.
            VH_TRY(AbilityAt(args));
            return Json(AbilityManager::SelectAbility(VH_TRY(ArgInt(args, 0))));
        },
        "[abilityIndex]");
    // Fires the ability at [x, y, z] as a release of the pointer there would, without a target unit; answers
    // the availability message.
    r.AddQuery(
        "AbilityManager.CastAt",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 4, 4));
            Ability* ability = VH_TRY(AbilityAt(args));
            // The coordinates follow the ability index, so they sit at positions 1 to 3: [0, 5, 0,
            // 2] casts ability 0 at (5, 0, 2).
            Vector3 pos(VH_TRY(ArgFloat(args, 1)), VH_TRY(ArgFloat(args, 2)), VH_TRY(ArgFloat(args, 3)));
            // The cast below passes a null target, so an ability that needs a unit is refused with
            // an error before its availability is even asked.
            if (ability->singleUnitTargeting)
                return MakeError("argument 1: '" + ability->name +
                                 "' aims at a unit; use SelectAbility and the pointer");
            // An empty message means the ability may fire. Any other text is the reason it may
            // not, and it goes back as a normal answer, so a script can check for a refusal
            // without the step failing.
            std::string msg = ability->IsAvailable();
            // AbilityAt has already refused a scene without the manager, so the instance is used
            // here without another test.
            if (msg.empty())
                AbilityManager::GetInstance()->ActivateAbility(*ability, pos, nullptr);
            return Json(msg);
        },
        "[abilityIndex, x, y, z]");
    r.AddOperation("AbilityManager.ExitSelectingTargetMode", NoArgs([] {
                       AbilityManager::ExitSelectingTargetMode();
                       return Json();
                   }));
    r.AddOperation(
        "AbilityManager.GainEnergy",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            // The value is handed on as given; no range or sign is checked here.
            AbilityManager::GainEnergy(VH_TRY(ArgFloat(args, 0)));
            return Json();
        },
        "[value]");
    r.AddQuery("AbilityManager.GetEnergy", NoArgs([] { return Json(AbilityManager::GetEnergy()); }));
    r.AddQuery("AbilityManager.GetEnergyFull", NoArgs([] { return Json(AbilityManager::GetEnergyFull()); }));
    r.AddQuery("AbilityManager.IsSelectingTarget", NoArgs([] { return Json(AbilityManager::IsSelectingTarget()); }));
    r.AddQuery(
        "AbilityManager.GetAbilityCurrentCD",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            // Same use as in SelectAbility: the index is checked here and the result is dropped.
            VH_TRY(AbilityAt(args));
            return Json(AbilityManager::GetAbilityCurrentCD(VH_TRY(ArgInt(args, 0))));
        },
        "[abilityIndex]");

    r.AddQuery(
        "PerkManager.PurchasePerk",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 2));
            // The second argument is read only when present: [4] gives useRsc = true, and [4,
            // false] gives false. The count check above rules out an empty list and extra
            // arguments.
            bool useRsc = args.size() > 1 ? VH_TRY(ArgBool(args, 1)) : true;
            // ArgInt yields an int, which picks the overload taking an ID over the one taking a
            // Perk pointer. The returned text is the query's answer, so a refused purchase is not
            // an error.
            return Json(PerkManager::PurchasePerk(VH_TRY(ArgInt(args, 0)), useRsc));
        },
        "[perkID, useRsc = true]");
    r.AddQuery(
        "PerkManager.IsPerkAvailable",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            // The answer is a message string and not a boolean, unlike IsPerkPurchased below.
            return Json(PerkManager::IsPerkAvailable(VH_TRY(ArgInt(args, 0))));
        },
        "[perkID]");
    r.AddQuery(
        "PerkManager.IsPerkPurchased",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            return Json(PerkManager::IsPerkPurchased(VH_TRY(ArgInt(args, 0))));
        },
        "[perkID]");
    r.AddQuery("PerkManager.GetPerkPoint", NoArgs([] { return Json(PerkManager::GetPerkPoint()); }));

    // The creeps within range of [x, y, z] and their HP, to see what an ability or a perk changed.
    r.AddQuery(
        "Kelvo.GetUnitInRange",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 4, 4));
            Vector3 pos(VH_TRY(ArgFloat(args, 0)), VH_TRY(ArgFloat(args, 1)), VH_TRY(ArgFloat(args, 2)));
            float range = VH_TRY(ArgFloat(args, 3));
            // Both creep layers are joined into one mask so that a single lookup covers them;
            // creeps on a layer left out would be missing from the answer.
            LayerMask creeps = LayerMask::Layer(Kelvo::GetLayerCreep()) | LayerMask::Layer(Kelvo::GetLayerCreepF());
            // With no creep in range the answer is an empty array, not null.
            Json units = Json::array();
            for (Unit* u : Kelvo::GetUnitInRange(pos, range, creeps))
                units.push_back({{"name", u->sceneObject().name}, {"HP", u->HP}});
            return units;
        },
        "[x, y, z, range]");

    r.AddQuery("AbilityManager.GetAbilityCount", Call(&AbilityManager::GetAbilityCount));
    // The level's abilities by index: ID, name, cost, cooldown and its current count-down, uses.
    r.AddQuery("AbilityManager.GetAbilityList", NoArgs([] {
                   Json out = Json::array();
                   // A null slot is kept as null, because the position in this answer is the
                   // abilityIndex that SelectAbility, CastAt and GetAbilityCurrentCD expect.
                   // Skipping a null at index 1 would make the ability at index 2 look like index
                   // 1.
                   for (Ability* a : AbilityManager::GetAbilityList())
                       out.push_back(a ? AbilityRecord(*a) : Json());
                   return out;
               }));

    r.AddQuery("PerkManager.GetPerkList", NoArgs([] {
                   Json out = Json::array();
                   // Perks are addressed by the ID in each record, not by their position in this
                   // list.
                   for (Perk* p : PerkManager::GetPerkList())
                       out.push_back(p ? PerkRecord(*p) : Json());
                   return out;
               }));
    r.AddQuery(
        "PerkManager.GetPerk",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            Perk* p = PerkManager::GetPerk(VH_TRY(ArgInt(args, 0)));
            // A null perk answers null and not an error, so a script can probe for an ID.
            return p ? PerkRecord(*p) : Json();
        },
        "[perkID]");
    r.AddQuery("PerkManager.GetUnlockedTowerList", NoArgs([] {
                   return Names(PerkManager::GetUnlockedTowerList(),
                                [](const UnitTower& t) { return t.sceneObject().name; });
               }));
    r.AddQuery("PerkManager.GetUnlockedAbilityList", NoArgs([] {
                   return Names(PerkManager::GetUnlockedAbilityList(), [](const Ability& a) { return a.name; });
               }));
    r.AddQuery("PerkManager.GetUnlockedWeaponList", NoArgs([] {
                   return Names(PerkManager::GetUnlockedWeaponList(),
                                [](const FPSWeapon& w) { return w.sceneObject().name; });
               }));
    // The perks' bonuses as every unit, weapon and ability reads them, by the item's prefab ID.
    struct ById {
        const char* name;
        // One function type for all rows: Call wraps getters that return float, Stun, Slow, Dot or
        // InstantKill, so they fit in the same table.
        ScenarioRegistry::Fn fn;
        const char* usage;
    };
    // The array takes its size from its rows, so a new getter needs just one more row. Name and
    // getter are written separately in each row and nothing compares them, so keep the two in
    // step.
    const ById byId[] = {
        {"PerkManager.GetTowerHP", Call(&PerkManager::GetTowerHP), "[towerPrefabID]"},
        {"PerkManager.GetTowerHPRegen", Call(&PerkManager::GetTowerHPRegen), "[towerPrefabID]"},
        {"PerkManager.GetTowerHPStagger", Call(&PerkManager::GetTowerHPStagger), "[towerPrefabID]"},
        {"PerkManager.GetTowerShield", Call(&PerkManager::GetTowerShield), "[towerPrefabID]"},
        {"PerkManager.GetTowerShieldRegen", Call(&PerkManager::GetTowerShieldRegen), "[towerPrefabID]"},
        {"PerkManager.GetTowerShieldStagger", Call(&PerkManager::GetTowerShieldStagger), "[towerPrefabID]"},
        {"PerkManager.GetTowerBuildCost", Call(&PerkManager::GetTowerBuildCost), "[towerPrefabID]"},
        {"PerkManager.GetTowerUpgradeCost", Call(&PerkManager::GetTowerUpgradeCost), "[towerPrefabID]"},
        {"PerkManager.GetTowerDamage", Call(&PerkManager::GetTowerDamage), "[towerPrefabID]"},
        {"PerkManager.GetTowerCD", Call(&PerkManager::GetTowerCD), "[towerPrefabID]"},
        {"PerkManager.GetTowerClipSize", Call(&PerkManager::GetTowerClipSize), "[towerPrefabID]"},
        {"PerkManager.GetTowerReloadDuration", Call(&PerkManager::GetTowerReloadDuration), "[towerPrefabID]"},
        {"PerkManager.GetTowerRange", Call(&PerkManager::GetTowerRange), "[towerPrefabID]"},
        {"PerkManager.GetTowerAOERadius", Call(&PerkManager::GetTowerAOERadius), "[towerPrefabID]"},
        {"PerkManager.GetTowerHit", Call(&PerkManager::GetTowerHit), "[towerPrefabID]"},
        {"PerkManager.GetTowerDodge", Call(&PerkManager::GetTowerDodge), "[towerPrefabID]"},
        {"PerkManager.GetTowerCritChance", Call(&PerkManager::GetTowerCritChance), "[towerPrefabID]"},
        {"PerkManager.GetTowerCritMultiplier", Call(&PerkManager::GetTowerCritMultiplier), "[towerPrefabID]"},
        {"PerkManager.GetTowerShieldBreakMultiplier", Call(&PerkManager::GetTowerShieldBreakMultiplier),
         "[towerPrefabID]"},
        {"PerkManager.GetTowerShieldPierceMultiplier", Call(&PerkManager::GetTowerShieldPierceMultiplier),
         "[towerPrefabID]"},
        {"PerkManager.GetTowerStunMultiplier", Call(&PerkManager::GetTowerStunMultiplier), "[towerPrefabID]"},
        {"PerkManager.GetTowerSlowMultiplier", Call(&PerkManager::GetTowerSlowMultiplier), "[towerPrefabID]"},
        {"PerkManager.GetTowerDotMultiplier", Call(&PerkManager::GetTowerDotMultiplier), "[towerPrefabID]"},
        {"PerkManager.GetTowerInstantKillMultiplier", Call(&PerkManager::GetTowerInstantKillMultiplier),
         "[towerPrefabID]"},
        {"PerkManager.GetFPSWeaponDamage", Call(&PerkManager::GetFPSWeaponDamage), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponCD", Call(&PerkManager::GetFPSWeaponCD), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponClipSize", Call(&PerkManager::GetFPSWeaponClipSize), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponReloadDuration", Call(&PerkManager::GetFPSWeaponReloadDuration), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponAOERadius", Call(&PerkManager::GetFPSWeaponAOERadius), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponShieldBreak", Call(&PerkManager::GetFPSWeaponShieldBreak), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponShieldPierce", Call(&PerkManager::GetFPSWeaponShieldPierce), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponCritChance", Call(&PerkManager::GetFPSWeaponCritChance), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponCritMultiplier", Call(&PerkManager::GetFPSWeaponCritMultiplier), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponStunMultiplier", Call(&PerkManager::GetFPSWeaponStunMultiplier), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponSlowMultiplier", Call(&PerkManager::GetFPSWeaponSlowMultiplier), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponDotMultiplier", Call(&PerkManager::GetFPSWeaponDotMultiplier), "[weaponPrefabID]"},
        {"PerkManager.GetFPSWeaponInstantKillMultiplier", Call(&PerkManager::GetFPSWeaponInstantKillMultiplier),
         "[weaponPrefabID]"},
        {"PerkManager.GetAbilityCost", Call(&PerkManager::GetAbilityCost), "[abilityID]"},
        {"PerkManager.GetAbilityCooldown", Call(&PerkManager::GetAbilityCooldown), "[abilityID]"},
        {"PerkManager.GetAbilityAOERadius", Call(&PerkManager::GetAbilityAOERadius), "[abilityID]"},
        {"PerkManager.GetAbilityDuration", Call(&PerkManager::GetAbilityDuration), "[abilityID]"},
        {"PerkManager.GetAbilityDamage", Call(&PerkManager::GetAbilityDamage), "[abilityID]"},
        {"PerkManager.GetAbilityStunChance", Call(&PerkManager::GetAbilityStunChance), "[abilityID]"},
        {"PerkManager.GetAbilityDamageBuff", Call(&PerkManager::GetAbilityDamageBuff), "[abilityID]"},
        {"PerkManager.GetAbilityRangeBuff", Call(&PerkManager::GetAbilityRangeBuff), "[abilityID]"},
        {"PerkManager.GetAbilityCooldownBuff", Call(&PerkManager::GetAbilityCooldownBuff), "[abilityID]"},
        {"PerkManager.GetAbilityHPGain", Call(&PerkManager::GetAbilityHPGain), "[abilityID]"},
        {"PerkManager.GetAbilitySlowMultiplier", Call(&PerkManager::GetAbilitySlowMultiplier), "[abilityID]"},
        {"PerkManager.GetAbilityDotMultiplier", Call(&PerkManager::GetAbilityDotMultiplier), "[abilityID]"},
    };
    for (const ById& q : byId)
        r.AddQuery(q.name, q.fn, q.usage);
    // These getters take no ID, so they are registered without a usage text and stay out of the
    // table above.
    r.AddQuery("PerkManager.GetLifeCapModifier", Call(&PerkManager::GetLifeCapModifier));
    r.AddQuery("PerkManager.GetLifeRegenModifier", Call(&PerkManager::GetLifeRegenModifier));
    r.AddQuery("PerkManager.GetLifeWaveClearedModifier", Call(&PerkManager::GetLifeWaveClearedModifier));
    r.AddQuery("PerkManager.GetRscRegen", Call(&PerkManager::GetRscRegen));
    // The resource lists are returned by const reference, unlike GetRscRegen, which returns its
    // list by value.
    r.AddQuery("PerkManager.GetRscGain", Call(&PerkManager::GetRscGain));
    r.AddQuery("PerkManager.GetRscCreepKilled", Call(&PerkManager::GetRscCreepKilled));
    r.AddQuery("PerkManager.GetRscWaveCleared", Call(&PerkManager::GetRscWaveCleared));
    r.AddQuery("PerkManager.GetRscTowerGain", Call(&PerkManager::GetRscTowerGain));
    r.AddQuery("PerkManager.GetEnergyRegenModifier", Call(&PerkManager::GetEnergyRegenModifier));
    r.AddQuery("PerkManager.GetEnergyCapModifier", Call(&PerkManager::GetEnergyCapModifier));
    r.AddQuery("PerkManager.GetEnergyCreepKilledModifier", Call(&PerkManager::GetEnergyCreepKilledModifier));
    r.AddQuery("PerkManager.GetEnergyWaveClearedModifier", Call(&PerkManager::GetEnergyWaveClearedModifier));

    // The item databases as loaded for the run, by name in database order.
    r.AddQuery("Kelvo.GetTowerDBList", NoArgs([] {
                   return Names(Kelvo::GetTowerDBList(), [](const UnitTower& t) { return t.sceneObject().name; });
               }));
    r.AddQuery("Kelvo.GetAbilityDBList",
               NoArgs([] { return Names(Kelvo::GetAbilityDBList(), [](const Ability& a) { return a.name; }); }));
    r.AddQuery("Kelvo.GetPerkDBList",
               NoArgs([] { return Names(Kelvo::GetPerkDBList(), [](const Perk& p) { return p.name; }); }));
    r.AddQuery("Kelvo.GetFpsWeaponDBList", NoArgs([] {
                   return Names(Kelvo::GetFpsWeaponDBList(), [](const FPSWeapon& w) { return w.sceneObject().name; });
               }));
}

} // namespace vh
