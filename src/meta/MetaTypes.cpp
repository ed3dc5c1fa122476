// Content types of the screens around the levels.
#include "core/GameTypes.h"
#include "meta/EndLessControl.h"
#include "meta/ExitGame.h"
#include "meta/GearLabel.h"
#include "meta/GiftControl.h"
#include "meta/LevelSelectControl.h"
#include "meta/LoadingControl.h"
#include "meta/MachineScript.h"
#include "meta/MenuScript.h"
#include "meta/MyCanvasControl.h"
#include "meta/PanelToggle.h"
#include "meta/PortraitPlacement.h"
#include "meta/RateScript.h"
#include "meta/SelectControl.h"
#include "meta/SettingsPanel.h"
#include "meta/StartControl.h"
#include "meta/Tutorials.h"
#include "meta/UpgradeShopControl.h"
#include "platform/assets/ContentRegistry.h"

namespace vh {

// Ties names to C++ types and members for the content loader. Each component string here equals
// its class name and each field string its member name, odd spellings included. Content refers to
// the strings, so renaming a member in C++ means changing the member pointer and keeping the
// string, or changing the content as well. A member without a Field line cannot be set through
// this table and has to get its value in code.
void RegisterMetaTypes(ContentRegistry& r) {
    r.RegisterComponent<StartControl>(
        "StartControl", [](TypeBuilder<StartControl>& t) { t.Field("UserAchive", &StartControl::UserAchive); });
    r.RegisterComponent<LoadingControl>("LoadingControl");
    r.RegisterComponent<GearLabel>("GearLabel");
    r.RegisterComponent<MyCanvasControl>("MyCanvasControl", [](TypeBuilder<MyCanvasControl>& t) {
        // The canvases, star images and reward text are not listed, because Awake finds them by
        // object name. StarNum is overwritten at each win.
        t.Field("StarNum", &MyCanvasControl::StarNum);
        // Counts only where GetGear knows no base for the level. With 30 here, a two-star win in
        // such a level shows 2 × 30 = 60 gears.
        t.Field("ScoreNum", &MyCanvasControl::ScoreNum);
    });
    r.RegisterComponent<UpgradeShopControl>("UpgradeShopControl");
    r.RegisterComponent<PanelToggle>("PanelToggle", [](TypeBuilder<PanelToggle>& t) {
        // Required, like a Button on the same object: without either, Awake logs an error and the
        // click does nothing.
        t.Field("panel", &PanelToggle::panel);
        // Starts as true in the class, so it matters for buttons that hide their panel.
        t.Field("show", &PanelToggle::show);
    });
    r.RegisterComponent<GiftControl>(
        "GiftControl", [](TypeBuilder<GiftControl>& t) { t.Field("StartGearGift", &GiftControl::StartGearGift); });
    r.RegisterComponent<MachineScript>("MachineScript", [](TypeBuilder<MachineScript>& t) {
        t.Field("_SpinTime", &MachineScript::_SpinTime);
        t.Field("AdmobID", &MachineScript::AdmobID);
        t.Field("RewardAdsID", &MachineScript::RewardAdsID);
        t.Field("VideoRewardID", &MachineScript::VideoRewardID);
    });
    // These fields describe the upright place only. The wide-screen place is read from the element
    // itself the first time ApplyLayout runs. A field added here must also be copied in CloneInto,
    // which copies them one by one.
    r.RegisterComponent<PortraitPlacement>("PortraitPlacement", [](TypeBuilder<PortraitPlacement>& t) {
        t.Field("anchorMin", &PortraitPlacement::anchorMin);
        t.Field("anchorMax", &PortraitPlacement::anchorMax);
        t.Field("pivot", &PortraitPlacement::pivot);
        t.Field("anchoredPosition", &PortraitPlacement::anchoredPosition);
        t.Field("sizeDelta", &PortraitPlacement::sizeDelta);
        // Used only when both sides are above zero; otherwise the grid keeps its authored cell
        // size, so (120, 0) changes nothing.
        t.Field("cellSize", &PortraitPlacement::cellSize);
        // Zero or less keeps the grid's authored count.
        t.Field("constraintCount", &PortraitPlacement::constraintCount);
        // Keeps the element's current height on a turn in either direction, for a height that
        // other code sets while running.
        t.Field("keepHeight", &PortraitPlacement::keepHeight);
    });
    r.RegisterComponent<RateScript>("RateScript");
    r.RegisterComponent<SettingsPanel>("SettingsPanel");
    r.RegisterComponent<tutorialScript>("tutorialScript", [](TypeBuilder<tutorialScript>& t) {
        t.Field("TutorialCanvas", &tutorialScript::TutorialCanvas);
    });
    r.RegisterComponent<Tutorial2>("Tutorial2",
                                   [](TypeBuilder<Tutorial2>& t) { t.Field("ListTT", &Tutorial2::ListTT); });
    r.RegisterComponent<CheckBtnTutorial>("CheckBtnTutorial", [](TypeBuilder<CheckBtnTutorial>& t) {
        t.Field("ButtonLaser", &CheckBtnTutorial::ButtonLaser);
        t.Field("ButtonBomb", &CheckBtnTutorial::ButtonBomb);
        t.Field("ButtonSunRay", &CheckBtnTutorial::ButtonSunRay);
        t.Field("ButtonBeam", &CheckBtnTutorial::ButtonBeam);
        t.Field("NumUnlock", &CheckBtnTutorial::NumUnlock);
    });
    r.RegisterComponent<UnlockShopBtn>(
        "UnlockShopBtn", [](TypeBuilder<UnlockShopBtn>& t) { t.Field("NumUnlock", &UnlockShopBtn::NumUnlock); });
    r.RegisterComponent<EndLessControl>("EndLessControl");
    r.RegisterComponent<ScoreEndless>("ScoreEndless");
    r.RegisterComponent<EndLessPanelShow>(
        "EndLessPanelShow", [](TypeBuilder<EndLessPanelShow>& t) { t.Field("panel", &EndLessPanelShow::panel); });
    // ExitCanvas is the one scene reference a menu takes from content; its event tokens are
    // private to the class.
    r.RegisterComponent<MenuScript>("MenuScript",
                                    [](TypeBuilder<MenuScript>& t) { t.Field("ExitCanvas", &MenuScript::ExitCanvas); });
    // Each button carries its own destination, so one component type serves all such links.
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
