// Content types of the level interface: the main control, camera rig, panels, bars and overlays.
#include "core/GameTypes.h"
#include "platform/assets/ContentRegistry.h"
#include "platform/render/ScreenBlur.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/CameraControl.h"
#include "ui/UIAbilityButton.h"
#include "ui/UIBuildButton.h"
#include "ui/UIFPS.h"
#include "ui/UIGameOver.h"
#include "ui/UIHUD.h"
#include "ui/UILevelStats.h"
#include "ui/UIMainControl.h"
#include "ui/UIMessage.h"
#include "ui/UIOverlays.h"
#include "ui/UIPauseMenu.h"
#include "ui/UIPerkMenu.h"
#include "ui/UITowerView.h"
#include "ui/UIWavePreview.h"

namespace vh {

// Ties each component type to a name and its authored fields to keys. The quoted key and the
// member pointer are separate: renaming a member means changing the pointer, while a changed key
// no longer matches content written with the old one. Members that are not listed stay out of
// content and keep what their class gives them. Keys belong to the type being built, so the same
// key may appear under several types.
void RegisterUITypes(ContentRegistry& r) {
    r.RegisterComponent<UIMainControl>("UIMainControl", [](TypeBuilder<UIMainControl>& t) {
        t.Field("perkMenuOnly", &UIMainControl::perkMenuOnly);
        t.Field("touchMode", &UIMainControl::touchMode);
        t.Field("usePieBuildMenu", &UIMainControl::usePieBuildMenu);
        t.Field("enableHPOverlay", &UIMainControl::enableHPOverlay);
        t.Field("enableTextOverlay", &UIMainControl::enableTextOverlay);
        t.Field("alwaysShowNextButton", &UIMainControl::alwaysShowNextButton);
        t.Field("uiBlurEffect", &UIMainControl::uiBlurEffect);
        t.Field("autoCenterCamera", &UIMainControl::autoCenterCamera);
        t.Field("limitScale", &UIMainControl::limitScale);
        // Bound under one key like the plain values around it; the builder takes the type from the
        // member pointer.
        t.Field("scalerList", &UIMainControl::scalerList);
        t.Field("uprightReference", &UIMainControl::uprightReference);
    });
    // This type names no base, so the keys below are all that this registration gives it.
    r.RegisterComponent<CameraControl>("CameraControl", [](TypeBuilder<CameraControl>& t) {
        t.Field("panSpeed", &CameraControl::panSpeed);
        t.Field("zoomSpeed", &CameraControl::zoomSpeed);
        t.Field("rotationSpeed", &CameraControl::rotationSpeed);
        t.Field("enableMouseZoom", &CameraControl::enableMouseZoom);
        t.Field("enableMouseRotate", &CameraControl::enableMouseRotate);
        t.Field("enableMousePanning", &CameraControl::enableMousePanning);
        t.Field("enableKeyPanning", &CameraControl::enableKeyPanning);
        t.Field("mousePanningZoneWidth", &CameraControl::mousePanningZoneWidth);
        t.Field("enableTouchPan", &CameraControl::enableTouchPan);
        t.Field("enableTouchZoom", &CameraControl::enableTouchZoom);
        t.Field("enableTouchRotate", &CameraControl::enableTouchRotate);
        // Each limit is a field of its own, and registration does not compare a minimum with its
        // maximum; the numbers pass on as authored.
        t.Field("minPosX", &CameraControl::minPosX);
        t.Field("maxPosX", &CameraControl::maxPosX);
        t.Field("minPosZ", &CameraControl::minPosZ);
        t.Field("maxPosZ", &CameraControl::maxPosZ);
        t.Field("minZoomDistance", &CameraControl::minZoomDistance);
        t.Field("maxZoomDistance", &CameraControl::maxZoomDistance);
        t.Field("minRotateAngle", &CameraControl::minRotateAngle);
        t.Field("maxRotateAngle", &CameraControl::maxRotateAngle);
        t.Field("avoidClipping", &CameraControl::avoidClipping);
        t.Field("showGizmo", &CameraControl::showGizmo);
    });
    // Registered by name alone: with no builder function there are no authored fields, but the
    // type can still be referred to by its name.
    r.RegisterComponent<UIItemCallback>("UIItemCallback");
    // Has no keys of its own here, and is the type that the panels below name as their base.
    r.RegisterComponent<UIPanel>("UIPanel");
    // The base call ties the type to UIPanel; the fields after it are those the panel adds.
    r.RegisterComponent<UIBuildButton>("UIBuildButton", [](TypeBuilder<UIBuildButton>& t) {
        t.Base<UIPanel>();
        t.Field("layoutGroup", &UIBuildButton::layoutGroup);
        t.Field("buttonTemplate", &UIBuildButton::buttonTemplate);
        t.Field("butCancelObj", &UIBuildButton::butCancelObj);
        t.Field("tooltipObj", &UIBuildButton::tooltipObj);
        t.Field("lbTooltipName", &UIBuildButton::lbTooltipName);
        t.Field("lbTooltipDesp", &UIBuildButton::lbTooltipDesp);
        t.Field("tooltipRscTemplate", &UIBuildButton::tooltipRscTemplate);
    });
    // Only authored references are listed. The UIButton members, the canvas groups, the cost item
    // list and currentTower are left out because UITowerView fills them itself in Awake, in Start
    // and while running. Awake already reads the button objects, so these fields must be set
    // before it runs.
    r.RegisterComponent<UITowerView>("UITowerView", [](TypeBuilder<UITowerView>& t) {
        t.Base<UIPanel>();
        // Start reads this panel's authored local x. A positive and a negative x lead to opposite
        // placement in Update, and an x of 0 keeps the panel in the middle.
        t.Field("towerPanelRectT", &UITowerView::towerPanelRectT);
        t.Field("lbTowerName", &UITowerView::lbTowerName);
        t.Field("lbTowerLevel", &UITowerView::lbTowerLevel);
        // Receives the tower's stats followed by its kills and damage in this level, so it needs
        // room for an extra line; the next label takes only the tower's description.
        t.Field("lbTowerDesp1", &UITowerView::lbTowerDesp1);
        t.Field("lbTowerDesp2", &UITowerView::lbTowerDesp2);
        // The order matters: this object stands for upgrade index 0 and the next for index 1. With
        // a single option only this one is shown, so exchanging the two would show the wrong
        // button.
        t.Field("butUpgradeObj1", &UITowerView::butUpgradeObj1);
        t.Field("butUpgradeObj2", &UITowerView::butUpgradeObj2);
        // The sell label and highlight are not listed, since UITowerView reaches them through the
        // UIButton it builds from this object.
        t.Field("butSellObj", &UITowerView::butSellObj);
        t.Field("butFPSObj", &UITowerView::butFPSObj);
        // The object is switched on and off as a whole for directional towers, while the slider
        // below carries the angle.
        t.Field("directionControlObj", &UITowerView::directionControlObj);
        // The key repeats the member's spelling exactly; content has to use the same letters.
        t.Field("sliderDrection", &UITowerView::sliderDrection);
        t.Field("rscPanelObj", &UITowerView::rscPanelObj);
        // One authored item is enough: Start uses it for the first resource and clones it for the
        // rest, so changes to its look reach all of them.
        t.Field("rscItemTemplate", &UITowerView::rscItemTemplate);
        t.Field("butPriorityObj", &UITowerView::butPriorityObj);
        // A separate reference, because the priority button is wrapped only while it is being
        // wired; UpdateDisplay writes this label directly.
        t.Field("lbPriority", &UITowerView::lbPriority);
    });
    // Shares several keys with UIBuildButton, such as buttonTemplate and tooltipObj. They are
    // bound to this class's own members, so a value authored for one type has no effect on the
    // other.
    r.RegisterComponent<UIAbilityButton>("UIAbilityButton", [](TypeBuilder<UIAbilityButton>& t) {
        t.Base<UIPanel>();
        t.Field("energyBar", &UIAbilityButton::energyBar);
        t.Field("lbEnergy", &UIAbilityButton::lbEnergy);
        t.Field("lbSelectTargetObj", &UIAbilityButton::lbSelectTargetObj);
        t.Field("buttonTemplate", &UIAbilityButton::buttonTemplate);
        t.Field("butCancelObj", &UIAbilityButton::butCancelObj);
        t.Field("tooltipObj", &UIAbilityButton::tooltipObj);
        t.Field("lbTooltipName", &UIAbilityButton::lbTooltipName);
        t.Field("lbTooltipDesp", &UIAbilityButton::lbTooltipDesp);
        t.Field("tooltipRscItemObj", &UIAbilityButton::tooltipRscItemObj);
    });
    r.RegisterComponent<UIPerkMenu>("UIPerkMenu", [](TypeBuilder<UIPerkMenu>& t) {
        t.Base<UIPanel>();
        // The flag and the object list after it are bound independently; registration neither
        // requires the list when the flag is set nor rejects it otherwise.
        t.Field("manuallySetupItem", &UIPerkMenu::manuallySetupItem);
        t.Field("manualItemObjs", &UIPerkMenu::manualItemObjs);
        t.Field("perkItemTemplate", &UIPerkMenu::perkItemTemplate);
        t.Field("lbPerkName", &UIPerkMenu::lbPerkName);
        t.Field("lbPerkDesp", &UIPerkMenu::lbPerkDesp);
        t.Field("lbPerkReq", &UIPerkMenu::lbPerkReq);
        t.Field("rscItemTemplate", &UIPerkMenu::rscItemTemplate);
        t.Field("lbPerkPoint", &UIPerkMenu::lbPerkPoint);
        t.Field("butPurchaseObj", &UIPerkMenu::butPurchaseObj);
        t.Field("butCloseObj", &UIPerkMenu::butCloseObj);
        t.Field("layoutGroup", &UIPerkMenu::layoutGroup);
    });
    // As with the other panels, the base comes first and then the fields. The key rscItemTemplate
    // also exists under UITowerView and UIPerkMenu, each with its own member.
    r.RegisterComponent<UIHUD>("UIHUD", [](TypeBuilder<UIHUD>& t) {
        t.Base<UIPanel>();
        t.Field("txtLife", &UIHUD::txtLife);
        t.Field("txtWave", &UIHUD::txtWave);
        t.Field("txtLvname", &UIHUD::txtLvname);
        t.Field("rscItemTemplate", &UIHUD::rscItemTemplate);
        t.Field("txtTimer", &UIHUD::txtTimer);
        t.Field("butSpawnObj", &UIHUD::butSpawnObj);
        t.Field("butFFObj", &UIHUD::butFFObj);
        t.Field("butPerkMenuObj", &UIHUD::butPerkMenuObj);
        t.Field("butPauseObj", &UIHUD::butPauseObj);
        t.Field("levelName", &UIHUD::levelName);
        t.Field("txtSpeed", &UIHUD::txtSpeed);
        t.Field("speedBadgeObj", &UIHUD::speedBadgeObj);
    });
    r.RegisterComponent<UIFPS>("UIFPS", [](TypeBuilder<UIFPS>& t) {
        t.Base<UIPanel>();
        // Separate from the touchMode key of UIMainControl: this one sets the member of UIFPS, and
        // setting either leaves the other as it was.
        t.Field("touchMode", &UIFPS::touchMode);
        t.Field("buttonGroupObj", &UIFPS::buttonGroupObj);
        t.Field("buttonFireObj", &UIFPS::buttonFireObj);
        t.Field("lbReloading", &UIFPS::lbReloading);
        // This key and the next share one spelling, which authored content has to repeat letter
        // for letter.
        t.Field("recticleObj", &UIFPS::recticleObj);
        t.Field("recticleSpreadRectT", &UIFPS::recticleSpreadRectT);
        t.Field("imgReloadProgress", &UIFPS::imgReloadProgress);
        t.Field("fpsItemObj", &UIFPS::fpsItemObj);
        t.Field("buttonExitObj", &UIFPS::buttonExitObj);
        t.Field("buttonReloadObj", &UIFPS::buttonReloadObj);
        t.Field("buttonPrevObj", &UIFPS::buttonPrevObj);
        t.Field("buttonNextObj", &UIFPS::buttonNextObj);
        t.Field("mouseHintObj", &UIFPS::mouseHintObj);
    });
    // The restart and menu keys return under UIGameOver, so both panels need their own references
    // authored.
    r.RegisterComponent<UIPauseMenu>("UIPauseMenu", [](TypeBuilder<UIPauseMenu>& t) {
        t.Base<UIPanel>();
        t.Field("butResumeObj", &UIPauseMenu::butResumeObj);
        t.Field("butRestartObj", &UIPauseMenu::butRestartObj);
        t.Field("butRestartWaveObj", &UIPauseMenu::butRestartWaveObj);
        t.Field("butMenuObj", &UIPauseMenu::butMenuObj);
    });
    r.RegisterComponent<UIGameOver>("UIGameOver", [](TypeBuilder<UIGameOver>& t) {
        t.Base<UIPanel>();
        t.Field("lbTitle", &UIGameOver::lbTitle);
        t.Field("buttonNext", &UIGameOver::buttonNext);
        t.Field("butRestartObj", &UIGameOver::butRestartObj);
        t.Field("butMenuObj", &UIGameOver::butMenuObj);
    });
    // No base is named from here to the end, so these types get only the keys listed in their own
    // blocks.
    r.RegisterComponent<UIWavePreview>("UIWavePreview", [](TypeBuilder<UIWavePreview>& t) {
        t.Field("txtTitle", &UIWavePreview::txtTitle);
        t.Field("rowTemplate", &UIWavePreview::rowTemplate);
        t.Field("tooltipObj", &UIWavePreview::tooltipObj);
        t.Field("txtTooltip", &UIWavePreview::txtTooltip);
        t.Field("longPressTime", &UIWavePreview::longPressTime);
    });
    // The open and close buttons are keys of this type beside the page object, so they can be
    // authored as objects apart from it.
    r.RegisterComponent<UILevelStats>("UILevelStats", [](TypeBuilder<UILevelStats>& t) {
        t.Field("pageObj", &UILevelStats::pageObj);
        t.Field("txtBody", &UILevelStats::txtBody);
        t.Field("butOpenObj", &UILevelStats::butOpenObj);
        t.Field("butCloseObj", &UILevelStats::butCloseObj);
        t.Field("butReplayObj", &UILevelStats::butReplayObj);
    });
    r.RegisterComponent<UIMessage>("UIMessage", [](TypeBuilder<UIMessage>& t) {
        // One object reference with two scale values; each is optional to the registration, which
        // only names where a value goes.
        t.Field("messageObj", &UIMessage::messageObj);
        t.Field("scale", &UIMessage::scale);
        t.Field("scaleZoomed", &UIMessage::scaleZoomed);
    });
    r.RegisterComponent<UIBuildingOverlay>("UIBuildingOverlay", [](TypeBuilder<UIBuildingOverlay>& t) {
        t.Field("buildingBarList", &UIBuildingOverlay::buildingBarList);
    });
    r.RegisterComponent<UIUnitOverlay>("UIUnitOverlay", [](TypeBuilder<UIUnitOverlay>& t) {
        t.Field("sliderHP", &UIUnitOverlay::sliderHP);
        t.Field("sliderShield", &UIUnitOverlay::sliderShield);
    });
    // The manager and the single overlay above are registered as two types, so each can be
    // authored as a component of its own.
    r.RegisterComponent<UIUnitOverlayManager>("UIUnitOverlayManager", [](TypeBuilder<UIUnitOverlayManager>& t) {
        t.Field("unitOverlayList", &UIUnitOverlayManager::unitOverlayList);
    });
    // A type added to the level interface needs a block like this one, and a new authored member
    // needs its own Field line, or content cannot reach it.
    r.RegisterComponent<UITextOverlay>("UITextOverlay", [](TypeBuilder<UITextOverlay>& t) {
        t.Field("textOverlayList", &UITextOverlay::textOverlayList);
        t.Field("textDuration", &UITextOverlay::textDuration);
    });
}

} // namespace vh
