// Scenario operations and queries of abilities and perks. An ability can be aimed with the script's own
// pointer steps after "AbilityManager.SelectAbility", or cast straight at a world point.
#include "core/Kelvo.h"
#include "core/ScenarioRegistry.h"
#include "powers/AbilityManager.h"
#include "powers/PerkManager.h"
#include "units/Unit.h"

namespace vh {

namespace {

ErrorOr<Ability*> AbilityAt(const Json& args) {
    int index = VH_TRY(ArgInt(args, 0));
    if (!AbilityManager::IsOn())
        return MakeError("the scene has no AbilityManager");
    if (index < 0 || index >= AbilityManager::GetAbilityCount())
        return MakeError("argument 1: no ability at index " + std::to_string(index) + " (the level has " +
                         std::to_string(AbilityManager::GetAbilityCount()) + ")");
    return AbilityManager::GetAbilityList()[static_cast<size_t>(index)];
}

} // namespace

void RegisterPowerScenarioOps(ScenarioRegistry& r) {
    // The message SelectAbility answers: "" when it fired or began waiting for the pointer.
    r.AddQuery("AbilityManager.SelectAbility", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        VH_TRY(AbilityAt(args));
        return Json(AbilityManager::SelectAbility(VH_TRY(ArgInt(args, 0))));
    });
    // Fires the ability at [x, y, z] as a release of the pointer there would, without a target unit; answers
    // the availability message.
    r.AddQuery("AbilityManager.CastAt", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 4, 4));
        Ability* ability = VH_TRY(AbilityAt(args));
        Vector3 pos(VH_TRY(ArgFloat(args, 1)), VH_TRY(ArgFloat(args, 2)), VH_TRY(ArgFloat(args, 3)));
        if (ability->singleUnitTargeting)
            return MakeError("argument 1: '" + ability->name + "' aims at a unit; use SelectAbility and the pointer");
        std::string msg = ability->IsAvailable();
        if (msg.empty())
            AbilityManager::GetInstance()->ActivateAbility(*ability, pos, nullptr);
        return Json(msg);
    });
    r.AddOperation("AbilityManager.ExitSelectingTargetMode", NoArgs([] {
                       AbilityManager::ExitSelectingTargetMode();
                       return Json();
                   }));
    r.AddOperation("AbilityManager.GainEnergy", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        AbilityManager::GainEnergy(VH_TRY(ArgFloat(args, 0)));
        return Json();
    });
    r.AddQuery("AbilityManager.GetEnergy", NoArgs([] { return Json(AbilityManager::GetEnergy()); }));
    r.AddQuery("AbilityManager.GetEnergyFull", NoArgs([] { return Json(AbilityManager::GetEnergyFull()); }));
    r.AddQuery("AbilityManager.IsSelectingTarget", NoArgs([] { return Json(AbilityManager::IsSelectingTarget()); }));
    r.AddQuery("AbilityManager.GetAbilityCurrentCD", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        VH_TRY(AbilityAt(args));
        return Json(AbilityManager::GetAbilityCurrentCD(VH_TRY(ArgInt(args, 0))));
    });

    r.AddQuery("PerkManager.PurchasePerk", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 2));
        bool useRsc = args.size() > 1 ? VH_TRY(ArgBool(args, 1)) : true;
        return Json(PerkManager::PurchasePerk(VH_TRY(ArgInt(args, 0)), useRsc));
    });
    r.AddQuery("PerkManager.IsPerkAvailable", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        return Json(PerkManager::IsPerkAvailable(VH_TRY(ArgInt(args, 0))));
    });
    r.AddQuery("PerkManager.IsPerkPurchased", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        return Json(PerkManager::IsPerkPurchased(VH_TRY(ArgInt(args, 0))));
    });
    r.AddQuery("PerkManager.GetPerkPoint", NoArgs([] { return Json(PerkManager::GetPerkPoint()); }));

    // The creeps within range of [x, y, z] and their HP, to see what an ability or a perk changed.
    r.AddQuery("Kelvo.GetUnitInRange", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 4, 4));
        Vector3 pos(VH_TRY(ArgFloat(args, 0)), VH_TRY(ArgFloat(args, 1)), VH_TRY(ArgFloat(args, 2)));
        float range = VH_TRY(ArgFloat(args, 3));
        LayerMask creeps = LayerMask::Layer(Kelvo::GetLayerCreep()) | LayerMask::Layer(Kelvo::GetLayerCreepF());
        Json units = Json::array();
        for (Unit* u : Kelvo::GetUnitInRange(pos, range, creeps))
            units.push_back({{"name", u->sceneObject().name}, {"HP", u->HP}});
        return units;
    });
}

} // namespace vh
