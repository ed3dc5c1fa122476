// Content types of the screens around the levels.
#include "core/GameTypes.h"
#include "meta/ExitGame.h"
#include "meta/GearLabel.h"
#include "meta/LevelSelectControl.h"
#include "meta/LoadingControl.h"
#include "meta/MenuScript.h"
#include "meta/SelectControl.h"
#include "meta/StartControl.h"
#include "platform/assets/ContentRegistry.h"

namespace vh {

void RegisterMetaTypes(ContentRegistry& r) {
    r.RegisterComponent<StartControl>(
        "StartControl", [](TypeBuilder<StartControl>& t) { t.Field("UserAchive", &StartControl::UserAchive); });
    r.RegisterComponent<LoadingControl>("LoadingControl");
    r.RegisterComponent<GearLabel>("GearLabel");
    r.RegisterComponent<MenuScript>("MenuScript",
                                    [](TypeBuilder<MenuScript>& t) { t.Field("ExitCanvas", &MenuScript::ExitCanvas); });
    r.RegisterComponent<SceneLink>("SceneLink",
                                   [](TypeBuilder<SceneLink>& t) { t.Field("ScreenName", &SceneLink::ScreenName); });
    r.RegisterComponent<ExitGame>("ExitGame", [](TypeBuilder<ExitGame>& t) {
        t.Field("ExitPanel", &ExitGame::ExitPanel);
        t.Field("ListPanel", &ExitGame::ListPanel);
        t.Field("_Back", &ExitGame::_Back);
        t.Field("_BackLvName", &ExitGame::_BackLvName);
    });
    r.RegisterComponent<SelectControl>("SelectControl", [](TypeBuilder<SelectControl>& t) {
        t.Field("_BtnStart", &SelectControl::_BtnStart);
        t.Field("_BtnEndless", &SelectControl::_BtnEndless);
    });
    r.RegisterComponent<StarControl>(
        "StarControl", [](TypeBuilder<StarControl>& t) { t.Field("GroupName", &StarControl::GroupName); });
    r.RegisterComponent<LevelSelectControl>("LevelSelectControl", [](TypeBuilder<LevelSelectControl>& t) {
        t.Field("GroupName", &LevelSelectControl::GroupName);
        t.Field("select", &LevelSelectControl::select);
    });
}

} // namespace vh
