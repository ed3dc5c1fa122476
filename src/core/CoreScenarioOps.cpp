// Scenario operations and queries of the level core: game control and resources.
#include "core/GameControl.h"
#include "core/ResourceManager.h"
#include "core/ScenarioRegistry.h"

namespace vh {

void RegisterCoreScenarioOps(ScenarioRegistry& r) {
    r.AddOperation("GameControl.GainLife", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        GameControl::GainLife(VH_TRY(ArgInt(args, 0)));
        return Json();
    });
    r.AddOperation("GameControl.FastForward", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        GameControl::FastForward(VH_TRY(ArgBool(args, 0)));
        return Json();
    });
    r.AddOperation("GameControl.PauseGame", NoArgs([] {
                       GameControl::PauseGame();
                       return Json();
                   }));
    r.AddOperation("GameControl.ResumeGame", NoArgs([] {
                       GameControl::ResumeGame();
                       return Json();
                   }));
    r.AddOperation("GameControl.GameOver", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        GameControl::GameOver(VH_TRY(ArgBool(args, 0)));
        return Json();
    });
    r.AddOperation("GameControl.Load", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        GameControl::Load(VH_TRY(ArgString(args, 0)));
        return Json();
    });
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
    r.AddQuery("GameControl.GetPlayerLifeCap", NoArgs([] { return Json(GameControl::GetPlayerLifeCap()); }));
    r.AddQuery("GameControl.GetGameState", NoArgs([] { return Json(static_cast<int>(GameControl::GetGameState())); }));
    r.AddQuery("GameControl.IsGameOver", NoArgs([] { return Json(GameControl::IsGameOver()); }));
    r.AddQuery("GameControl.HasPlayerWon", NoArgs([] { return Json(GameControl::HasPlayerWon()); }));
    r.AddQuery("GameControl.IsGameStarted", NoArgs([] { return Json(GameControl::IsGameStarted()); }));
    r.AddQuery("GameControl.IsFastForwardOn", NoArgs([] { return Json(GameControl::IsFastForwardOn()); }));
    r.AddQuery("GameControl.GetLevelID", NoArgs([] { return Json(GameControl::GetLevelID()); }));

    r.AddOperation("ResourceManager.SpendResource", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        ResourceManager::SpendResource(VH_TRY(ArgIntList(args, 0)));
        return Json();
    });
    r.AddOperation("ResourceManager.GainResource", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 2));
        std::vector<int> amounts = VH_TRY(ArgIntList(args, 0));
        bool useMul = args.size() > 1 ? VH_TRY(ArgBool(args, 1)) : true;
        ResourceManager::GainResource(amounts, nullptr, useMul);
        return Json();
    });
    r.AddQuery("ResourceManager.GetResourceList", NoArgs([] {
                   Json values = Json::array();
                   for (const Rsc& rsc : ResourceManager::GetResourceList())
                       values.push_back(rsc.value);
                   return values;
               }));
    r.AddQuery("ResourceManager.GetResourceCount", NoArgs([] { return Json(ResourceManager::GetResourceCount()); }));
    r.AddQuery("ResourceManager.HasSufficientResource", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        return Json(ResourceManager::HasSufficientResource(VH_TRY(ArgIntList(args, 0))));
    });
}

} // namespace vh
