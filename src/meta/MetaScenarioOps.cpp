// Scenario entries for the screens around the levels: pressing a named button as a player would, and
// reading back the scene, the gears, stars, locks and saved values.
#include "core/ScenarioRegistry.h"
#include "meta/MetaServices.h"
#include "meta/SelectControl.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/SceneManager.h"
#include "platform/ui/Button.h"

namespace vh {

namespace {

// Turns a null world into an error, so VH_TRY ends the calling entry with this message before the
// pointer is used.
ErrorOr<World*> CurrentWorld() {
    if (World* world = World::Current())
        return world;
    return MakeError("no running world");
}

// Going through Get also binds the services to the running world, so the entries below see the
// level store connected to that world.
ErrorOr<MetaServices*> Meta() {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return MakeError("the saved progress could not be opened");
    return services;
}

} // namespace

void RegisterMetaScenarioOps(ScenarioRegistry& r) {
    // The first active, interactable button of that name, in scene order.
    r.AddOperation("UI.Press", [](const Json& args) -> ErrorOr<Json> {
        std::string name = VH_TRY(ArgString(args, 0));
        World* world = VH_TRY(CurrentWorld());
        Button* target = nullptr;
        world->ForEachObject(
            [&](SceneObject& o) {
                // The walk goes on after a match, so the test on target keeps the first one. A
                // same-named object without an interactable button does not take the place, and a
                // later one can still be found.
                if (!target && o.name == name)
                    if (auto* button = o.GetComponent<Button>(); button && button->IsInteractable())
                        target = button;
            },
            /*includeInactive=*/false);
        if (!target)
            return MakeError("no active button named '" + name + "'");
        // Pressed after the walk, because a click handler may hide, add or remove objects while
        // they are being visited.
        target->Press();
        return Json();
    });
    r.AddQuery("Scene.GetActiveScene", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 0, 0));
        World* world = VH_TRY(CurrentWorld());
        return Json(SceneManager::Get(*world).activeSceneName());
    });
    r.AddQuery("Meta.GetGears", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 0, 0));
        // Gears are kept in the ledger under the currency id "coins".
        return Json(VH_TRY(Meta())->ledger().GetBalance("coins"));
    });
    r.AddQuery("StarControl.CountAcquiredStars", [](const Json& args) -> ErrorOr<Json> {
        std::string group = args.empty() ? std::string("Campaign Level") : VH_TRY(ArgString(args, 0));
        // Called for its check alone: without saved progress the query ends with an error instead
        // of a star count.
        VH_TRY(Meta());
        return Json(StarControl::CountAcquiredStars(group));
    });
    r.AddQuery("Meta.IsLocked", [](const Json& args) -> ErrorOr<Json> {
        std::string level = VH_TRY(ArgString(args, 0));
        return Json(VH_TRY(Meta())->levels().IsLocked(level));
    });
    r.AddQuery("Meta.GetSavedInt", [](const Json& args) -> ErrorOr<Json> {
        std::string key = VH_TRY(ArgString(args, 0));
        MetaServices* services = VH_TRY(Meta());
        // A key that was never saved answers null, which a scenario can tell from a saved 0. A key
        // that exists but cannot be read as an integer ends in an error.
        if (!services->save().Exists(key))
            return Json();
        return Json(VH_TRY(services->save().LoadInt(key)));
    });
}

} // namespace vh
