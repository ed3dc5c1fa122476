// Scenario operations and queries of first-person mode, named after its statics. A script enters the mode
// on a tower (by object name or instance number), aims at a point or a unit, fires, reloads and leaves.
#include "core/ScenarioRegistry.h"
#include "fps/FPSControl.h"
#include "fps/FPSWeapon.h"
#include "platform/Mathf.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "units/Unit.h"
#include "units/UnitTower.h"

#include <cmath>

namespace vh {

namespace {

ErrorOr<UnitTower*> ArgTowerOf(const Json& args, size_t i) {
    World* w = World::Current();
    if (!w)
        return MakeError("no world");
    if (i < args.size() && args[i].is_string()) {
        const std::string name = args[i].get<std::string>();
        for (UnitTower* t : w->FindObjectsOfType<UnitTower>())
            if (t->sceneObject().name == name && !t->IsDestroyed())
                return t;
        return MakeError("argument " + std::to_string(i + 1) + ": no tower named \"" + name + "\"");
    }
    const int id = VH_TRY(ArgInt(args, i));
    for (UnitTower* t : w->FindObjectsOfType<UnitTower>())
        if (t->instanceID == id && !t->IsDestroyed())
            return t;
    return MakeError("argument " + std::to_string(i + 1) + ": no tower with instance number " + std::to_string(id));
}

// [x, y, z] or the name of a unit (its aim point).
ErrorOr<Vector3> ArgAimPoint(const Json& args) {
    if (args.size() == 1 && args[0].is_string()) {
        const std::string name = args[0].get<std::string>();
        if (World* w = World::Current())
            for (Unit* u : w->FindObjectsOfType<Unit>())
                if (u->sceneObject().name == name && !u->IsDestroyed())
                    return u->GetTargetT().position();
        return MakeError("argument 1: no unit named \"" + name + "\"");
    }
    VH_TRY(ArgCount(args, 3, 3));
    return Vector3(VH_TRY(ArgFloat(args, 0)), VH_TRY(ArgFloat(args, 1)), VH_TRY(ArgFloat(args, 2)));
}

template <typename F> ScenarioRegistry::Fn Op(F f) {
    return NoArgs([f] {
        f();
        return Json();
    });
}

} // namespace

void RegisterFPSScenarioOps(ScenarioRegistry& r) {
    r.AddOperation("FPSControl.Show", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        FPSControl::Show(VH_TRY(ArgTowerOf(args, 0)));
        return Json();
    });
    r.AddOperation("FPSControl.Hide", Op([] { FPSControl::Hide(); }));
    r.AddOperation("FPSControl.Fire", Op([] { FPSControl::Fire(); }));
    r.AddOperation("FPSControl.Reload", Op([] { FPSControl::Reload(); }));
    r.AddOperation("FPSControl.SelectNextWeapon", Op([] { FPSControl::SelectNextWeapon(); }));
    r.AddOperation("FPSControl.SelectPrevWeapon", Op([] { FPSControl::SelectPrevWeapon(); }));
    // Turns the aim to the point or unit as a drag of the pointer would, within the pitch limits; answers
    // whether it could (not while the camera is still flying).
    r.AddQuery("FPSControl.AimAt", [](const Json& args) -> ErrorOr<Json> {
        Vector3 target = VH_TRY(ArgAimPoint(args));
        FPSControl* fps = FPSControl::instance;
        if (!FPSControl::EnableInput() || !fps->cameraPivot || !fps->camT)
            return Json(false);
        Vector3 d = target - fps->camT->position();
        float flat = std::sqrt(d.x * d.x + d.z * d.z);
        float yaw = std::atan2(d.x, d.z) * Mathf::Rad2Deg;
        float pitch = Mathf::Clamp(-std::atan2(d.y, flat) * Mathf::Rad2Deg, -70.0f, 70.0f);
        fps->cameraPivot->SetRotation(Quaternion::Euler(pitch, yaw, 0.0f));
        return Json(true);
    });
    r.AddQuery("FPSControl.IsInFPSMode", NoArgs([] { return Json(FPSControl::IsInFPSMode()); }));
    r.AddQuery("FPSControl.EnableInput", NoArgs([] { return Json(FPSControl::EnableInput()); }));
    r.AddQuery("FPSControl.GetCurrentAmmoCount", NoArgs([] { return Json(FPSControl::GetCurrentAmmoCount()); }));
    r.AddQuery("FPSControl.GetTotalAmmoCount", NoArgs([] { return Json(FPSControl::GetTotalAmmoCount()); }));
    r.AddQuery("FPSControl.GetReloadProgress", NoArgs([] { return Json(FPSControl::GetReloadProgress()); }));
    r.AddQuery("FPSControl.GetRecoilModifier", NoArgs([] { return Json(FPSControl::GetRecoilModifier()); }));
    r.AddQuery("FPSControl.GetCurrentWeapon", NoArgs([] {
                   FPSWeapon* w = FPSControl::GetCurrentWeapon();
                   return w ? Json(w->weaponName) : Json();
               }));
}

} // namespace vh
