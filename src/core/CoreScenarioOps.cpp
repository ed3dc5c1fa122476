// Scenario operations and queries of the level core: game control and resources.
#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ObjectPoolManager.h"
#include "core/ResourceManager.h"
#include "core/ScenarioRegistry.h"
#include "platform/World.h"
#include "units/UnitTower.h"

#include <optional>

namespace vh {

// Registers the operations and queries through which a scenario drives and reads the level: game
// control, resources, object pools and pointer input. An entry is a thin adapter that checks and
// converts its JSON arguments, calls the static game method behind it and wraps the result as
// JSON, or returns null when there is nothing to report. Argument faults go back as errors before
// the game method is called. The adapters keep no state of their own; what they change lives in
// the managers and the current world, so a later query sees what an earlier operation did.
void RegisterCoreScenarioOps(ScenarioRegistry& r) {
    r.AddOperation(
        "GameControl.GainLife",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            // The sign is not checked here. GainLife applies only the upper cap, so a negative
            // value lowers life without the game-over test that follows a creep's arrival.
            GameControl::GainLife(VH_TRY(ArgInt(args, 0)));
            return Json();
        },
        "[value]");
    r.AddOperation(
        "GameControl.FastForward",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            // Turning it on uses the level's own ffSpeed; once the game is over the flag is forced
            // to off.
            GameControl::FastForward(VH_TRY(ArgBool(args, 0)));
            return Json();
        },
        "[on]");
    r.AddOperation(
        "GameControl.SetSpeed",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            // Any value of 1 or below turns fast forward off, so 0 does not freeze the level;
            // pausing is a separate operation.
            GameControl::SetSpeed(VH_TRY(ArgFloat(args, 0)));
            return Json();
        },
        "[speed]");
    r.AddOperation("GameControl.CycleSpeed", NoArgs([] {
                       GameControl::CycleSpeed();
                       // The answer is the speed after the step, read back from the level. With an
                       // ffSpeed of 2.5, repeated calls from normal speed return 2.5, 5, 10 and
                       // then 1.
                       return Json(GameControl::GetSpeed());
                   }));
    r.AddOperation(
        "Screen.SetSize",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 3));
            int w = VH_TRY(ArgInt(args, 0));
            int h = VH_TRY(ArgInt(args, 1));
            // Both sides are tested before the world is touched, so a refused size leaves the old
            // screen in place.
            if (w < 1 || h < 1 || w > 16384 || h > 16384)
                return MakeError("a screen is 1 to 16384 pixels each way");
            // Without a density the screen keeps the one it has.
            std::optional<float> ratio;
            if (args.size() == 3) {
                ratio = VH_TRY(ArgFloat(args, 2));
                // Written as a negated range test so that NaN, which fails both comparisons, is
                // refused as well.
                if (!(*ratio >= kMinPixelsPerPoint && *ratio <= kMaxPixelsPerPoint))
                    return MakeError("a screen has 0.25 to 16 pixels per point");
            }
            // With no current world the operation still succeeds and changes nothing.
            if (World* world = World::Current()) {
                world->input.screenWidth = w;
                world->input.screenHeight = h;
                if (ratio)
                    world->input.pixelsPerPoint = *ratio;
            }
            return Json();
        },
        "[width, height, pixels per point?]");
    r.AddOperation("GameControl.PauseGame", NoArgs([] {
                       GameControl::PauseGame();
                       return Json();
                   }));
    r.AddOperation("GameControl.ResumeGame", NoArgs([] {
                       GameControl::ResumeGame();
                       return Json();
                   }));
    r.AddOperation(
        "GameControl.GameOver",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            // Only the first result counts: a call made when the game is already over is ignored
            // by GameControl.
            GameControl::GameOver(VH_TRY(ArgBool(args, 0)));
            return Json();
        },
        "[playerWon]");
    r.AddOperation(
        "GameControl.Load",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            // A null result does not prove that the scene loaded. An empty name or a failed load
            // is only logged, and the operation reports no error for it.
            GameControl::Load(VH_TRY(ArgString(args, 0)));
            return Json();
        },
        "[sceneName]");
    r.AddOperation("GameControl.LoadNextScene", NoArgs([] {
                       GameControl::LoadNextScene();
                       return Json();
                   }));
    r.AddOperation("GameControl.LoadMainMenu", NoArgs([] {
                       GameControl::LoadMainMenu();
                       return Json();
                   }));
    r.AddOperation("GameControl.RestartScene", NoArgs([] {
                       GameControl::RestartScene();
                       return Json();
                   }));

    r.AddQuery("GameControl.GetPlayerLife", NoArgs([] { return Json(GameControl::GetPlayerLife()); }));
    // Gives -1 both when life has no cap and when there is no level.
    r.AddQuery("GameControl.GetPlayerLifeCap", NoArgs([] { return Json(GameControl::GetPlayerLifeCap()); }));
    // The state travels as its number: 0 for play, 1 for pause, 2 for over.
    r.AddQuery("GameControl.GetGameState", NoArgs([] { return Json(static_cast<int>(GameControl::GetGameState())); }));
    r.AddQuery("GameControl.IsGameOver", NoArgs([] { return Json(GameControl::IsGameOver()); }));
    r.AddQuery("GameControl.HasPlayerWon", NoArgs([] { return Json(GameControl::HasPlayerWon()); }));
    r.AddQuery("GameControl.IsGameStarted", NoArgs([] { return Json(GameControl::IsGameStarted()); }));
    r.AddQuery("GameControl.IsFastForwardOn", NoArgs([] { return Json(GameControl::IsFastForwardOn()); }));
    r.AddQuery("GameControl.GetLevelID", NoArgs([] { return Json(GameControl::GetLevelID()); }));
    // Only sets the started flag; the game state and the clock stay as they are.
    r.AddOperation("GameControl.StartGame", Call(&GameControl::StartGame));
    r.AddOperation("GameControl.FastForwardOn", Call(&GameControl::FastForwardOn));
    r.AddOperation("GameControl.FastForwardOff", Call(&GameControl::FastForwardOff));
    r.AddOperation("GameControl.ClearSelectedTower", Call(&GameControl::ClearSelectedTower));
    // [screenX, screenY] -> the instance number of the tower under the pointer, -1 for none.
    r.AddOperation(
        "GameControl.Select",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 2));
            // This only looks the tower up. It does not call SelectTower, so the range indicator
            // stays as it was.
            UnitTower* t = GameControl::Select(Vector3(VH_TRY(ArgFloat(args, 0)), VH_TRY(ArgFloat(args, 1)), 0.0f));
            return Json(t ? t->instanceID : -1);
        },
        "[screenX, screenY]");
    r.AddQuery("GameControl.IsGamePlaying", Call(&GameControl::IsGamePlaying));
    r.AddQuery("GameControl.IsGamePaused", Call(&GameControl::IsGamePaused));
    r.AddQuery("GameControl.ResetTargetAfterShoot", Call(&GameControl::ResetTargetAfterShoot));
    r.AddQuery("GameControl.GetSellTowerRefundRatio", Call(&GameControl::GetSellTowerRefundRatio));

    r.AddOperation(
        "ResourceManager.SpendResource",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            ResourceManager::SpendResource(VH_TRY(ArgIntList(args, 0)));
            return Json();
        },
        "[[amount per resource]]");
    r.AddOperation(
        "ResourceManager.GainResource",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 2));
            std::vector<int> amounts = VH_TRY(ArgIntList(args, 0));
            // Leaving the flag out means true, so [[10]] and [[10], true] make the same call.
            bool useMul = args.size() > 1 ? VH_TRY(ArgBool(args, 1)) : true;
            ResourceManager::GainResource(amounts, nullptr, useMul);
            return Json();
        },
        "[[amount per resource], useMultiplier = true]");
    r.AddQuery("ResourceManager.GetResourceList", NoArgs([] {
                   // Made an array from the start so that a level without resources answers [] and
                   // not null.
                   Json values = Json::array();
                   for (const Rsc& rsc : ResourceManager::GetResourceList())
                       values.push_back(rsc.value);
                   return values;
               }));
    r.AddQuery("ResourceManager.GetResourceCount", NoArgs([] { return Json(ResourceManager::GetResourceCount()); }));
    r.AddQuery(
        "ResourceManager.HasSufficientResource",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            return Json(ResourceManager::HasSufficientResource(VH_TRY(ArgIntList(args, 0))));
        },
        "[[amount per resource]]");
    // Calls the resource manager's step alone, bypassing GameControl.GameOver, which is what sets
    // the winner and the Over state.
    r.AddOperation("ResourceManager.OnGameOver", Call(&ResourceManager::OnGameOver), "[playerWon]");
    r.AddOperation("ResourceManager.OnRestartLevel", Call(&ResourceManager::OnRestartLevel));

    // Every pool: its template's name, how many instances are out, how many wait, and its cap.
    r.AddQuery("ObjectPoolManager.GetPoolList", NoArgs([] {
                   Json out = Json::array();
                   // Without a pool manager the answer is an empty array, not an error.
                   if (!ObjectPoolManager::instance)
                       return out;
                   // Counts only references that still lead to an object. A list of three whose
                   // second object is gone gives 2, so the figure can be lower than the list's
                   // length.
                   auto alive = [](const PoolList& list) {
                       int n = 0;
                       for (const Ref<SceneObject>& o : list)
                           n += o.Get() ? 1 : 0;
                       return n;
                   };
                   for (const Pool& pool : ObjectPoolManager::instance->poolList) {
                       SceneObject* prefab = pool.prefab.Get();
                       // A pool whose template is gone keeps its row, with null for the name, so
                       // its counts can still be read.
                       out.push_back({{"prefab", prefab ? Json(prefab->name) : Json()},
                                      {"active", alive(pool.activeList)},
                                      {"inactive", alive(pool.inactiveList)},
                                      {"cap", pool.cap}});
                   }
                   return out;
               }));

    // The pointer as the level reads it: a finger by id, or the mouse for -1.
    r.AddQuery("Kelvo.GetTouchPosition", Call(&Kelvo::GetTouchPosition), "[pointerID]");
    r.AddQuery("Kelvo.IsTouchStarting", Call(&Kelvo::IsTouchStarting), "[pointerID]");
    r.AddQuery("Kelvo.IsTouchEnding", Call(&Kelvo::IsTouchEnding), "[pointerID]");
    // The layer queries give layer indices, not masks. To build a mask the index is shifted, as
    // Select does: index 3 would become 8.
    r.AddQuery("Kelvo.GetLayerUI", Call(&Kelvo::GetLayerUI));
    r.AddQuery("Kelvo.GetLayerTerrain", Call(&Kelvo::GetLayerTerrain));
    r.AddQuery("Kelvo.GetLayerPlatform", Call(&Kelvo::GetLayerPlatform));
    r.AddQuery("Kelvo.GetLayerShootObject", Call(&Kelvo::GetLayerShootObject));
    r.AddQuery("Kelvo.GetLayerTower", Call(&Kelvo::GetLayerTower));
    r.AddQuery("Kelvo.GetLayerCreepF", Call(&Kelvo::GetLayerCreepF));
    r.AddQuery("Kelvo.GetLayerCreep", Call(&Kelvo::GetLayerCreep));
}

} // namespace vh
