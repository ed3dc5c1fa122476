// The first-person panel's display and its inputs: keys, wheel, mouse button and the touch buttons.
#include "ui/UIFPS.h"

#include "core/Kelvo.h"
#include "fps/FPSControl.h"
#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UIMainControl.h"

#include <algorithm>

namespace vh {

namespace {

// Seconds during which further wheel input is ignored after a weapon change; Update loads it into
// scrollCD and counts that down by the frame's delta time.
constexpr float kScrollCooldown = 0.15f;

// An unset reference is skipped, so callers can toggle optional scene parts without checking each
// one.
void SetShown(const Ref<SceneObject>& obj, bool shown) {
    if (SceneObject* o = obj.Get())
        o->SetActive(shown);
}

} // namespace

std::string UIFPS::AmmoText(int current, int total) {
    return std::to_string(current) + "/" + std::to_string(total);
}

// The dots go on both sides to keep the word centred: 2 gives "..Reloading..". A negative count is
// raised to 0 first, because cast to size_t it would ask for an enormous string.
std::string UIFPS::ReloadingText(int dots) {
    std::string d(static_cast<size_t>(std::max(0, dots)), '.');
    return d + "Reloading" + d;
}

// The limit applies to one side's growth before doubling. A recoil of 3 gives 60 per side, so a
// 100 by 100 reticle becomes 220 by 220; from 12.5 upwards the 250 limit holds and the growth
// stays at 500.
Vector2 UIFPS::SpreadSize(Vector2 defaultSize, float recoilModifier) {
    float grow = 2.0f * std::min(recoilModifier * 20.0f, 250.0f);
    return {defaultSize.x + grow, defaultSize.y + grow};
}

// References are resolved and buttons wired before the object switches itself off in the last
// step. Show and Hide reach the panel only through the instance set here.
void UIFPS::Awake() {
    UIPanel::Awake();
    instance = this;
    if (CanvasGroup* g = canvasGroup.Get())
        g->alpha = 0.0f;
    Park({0.0f, 0.0f});
    fpsItem = UIObject(fpsItemObj.Get());
    if (RectTransform* r = recticleSpreadRectT.Get())
        recticleSpreadDefaultSize = r->sizeDelta;
    if (Image* img = imgReloadProgress.Get()) {
        // The indicator is toggled through the image's parent, so whatever else sits under that
        // parent appears and disappears with the fill.
        if (Transform* parent = img->transform().parent())
            reloadProgressObj = &parent->sceneObject();
    }
    SetShown(reloadProgressObj, false);
    // Held down, the fire button fires every frame until it is let go.
    UIObject fire(buttonFireObj.Get());
    // The fire button needs a release callback as well as a press, since touchFiring has to end
    // with the touch; the buttons below act on the press alone.
    fire.SetCallback(
        nullptr, nullptr, [this](SceneObject*, int) { OnFireButtonDown(); },
        [this](SceneObject*, int) { OnFireButtonUp(); });
    // Adapts a member function without parameters to the callback signature, dropping the button
    // object and pointer ID.
    auto press = [this](void (UIFPS::*fn)()) { return [this, fn](SceneObject*, int) { (this->*fn)(); }; };
    buttonExit = UIButton(buttonExitObj.Get());
    buttonExit.SetCallback(nullptr, nullptr, press(&UIFPS::OnExitFPSButton), nullptr);
    UIButton(buttonReloadObj.Get()).SetCallback(nullptr, nullptr, press(&UIFPS::OnReloadButton), nullptr);
    UIButton(buttonPrevObj.Get()).SetCallback(nullptr, nullptr, press(&UIFPS::OnPrevWeaponButton), nullptr);
    UIButton(buttonNextObj.Get()).SetCallback(nullptr, nullptr, press(&UIFPS::OnNextWeaponButton), nullptr);
    sceneObject().SetActive(false);
}

void UIFPS::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

// The subscriptions last only while the panel is active. Weapon events raised while it is hidden
// are missed, which is why _Show refreshes the weapon display itself.
void UIFPS::OnEnable() {
    shootToken_ = Kelvo::onFPSShootE.Subscribe([this] { OnShoot(); });
    reloadToken_ = Kelvo::onFPSReloadE.Subscribe([this](bool flag) { OnReload(flag); });
    switchToken_ = Kelvo::onFPSSwitchWeaponE.Subscribe([this] { OnSwitchWeapon(); });
}

// A release may not arrive once the panel is off, so the held state is dropped here; left set, it
// would fire again as soon as the panel came back in touch play.
void UIFPS::OnDisable() {
    shootToken_.Reset();
    reloadToken_.Reset();
    switchToken_.Reset();
    touchFiring = false;
}

bool UIFPS::InTouchMode() const {
    return touchMode || UIMainControl::InTouchMode() || usingTouch_;
}

void UIFPS::ShowTouchButtons() {
    SetShown(buttonGroupObj, InTouchMode());
    SetShown(buttonFireObj, InTouchMode());
    SetShown(mouseHintObj, !InTouchMode());
}

// The reticle, reload fill, pointer detection and cursor are handled before the EnableInput check,
// so they keep working while weapon input is off. Everything after it is player action.
void UIFPS::Update() {
    const Input& input = world().input;
    const float dt = world().time.deltaTime;
    if (RectTransform* r = recticleSpreadRectT.Get())
        r->sizeDelta = SpreadSize(recticleSpreadDefaultSize, FPSControl::GetRecoilModifier());
    if (reloading)
        if (Image* img = imgReloadProgress.Get())
            img->fillAmount = FPSControl::GetReloadProgress();
    scrollCD -= dt;
    // Whichever pointer the player last used decides whether the touch buttons are up.
    bool wasTouch = usingTouch_;
    // A touch takes precedence over mouse activity in the same frame. With neither, the last
    // choice stands, so lifting the finger does not hide the touch buttons.
    if (input.touchCount() > 0)
        usingTouch_ = true;
    else if (input.GetMouseButtonDown(0) || input.GetAxisRaw("Mouse X") != 0.0f || input.GetAxisRaw("Mouse Y") != 0.0f)
        usingTouch_ = false;
    if (usingTouch_ != wasTouch)
        ShowTouchButtons();
    UpdateCursor();
    if (!FPSControl::EnableInput())
        return;

    if (input.GetActionDown(InputAction::Reload))
        FPSControl::Reload();
    if (input.GetActionDown(InputAction::PrevWeapon))
        FPSControl::SelectPrevWeapon();
    if (input.GetActionDown(InputAction::NextWeapon))
        FPSControl::SelectNextWeapon();
    // One switch per notch burst: a wheel turned over several frames moves one weapon per 0.15 s.
    float wheel = input.GetAxisRaw("Mouse ScrollWheel");
    // Turning the wheel down (negative) picks the next weapon, up the previous one. The cooldown
    // restarts only on an accepted switch, so ignored notches do not prolong it.
    if (wheel != 0.0f && scrollCD <= 0.0f) {
        if (wheel <= 0.0f)
            FPSControl::SelectNextWeapon();
        else
            FPSControl::SelectPrevWeapon();
        scrollCD = kScrollCooldown;
    }
    if (!InTouchMode()) {
        // A press on one of the panel's own buttons is not a pull of the trigger.
        bool mouseFire = input.GetMouseButton(0) && !UI::IsCursorOnUI(-1) && !UI::IsCursorOnUI(0);
        // The Jump action fires too, and the test for a cursor over the UI does not hold it back.
        if (input.GetAction(InputAction::Jump) || mouseFire)
            FPSControl::Fire();
    } else if (touchFiring) {
        FPSControl::Fire();
    }
    // Cancel sits below the EnableInput check, so it does not leave the mode from here while input
    // is disabled.
    if (isOn && input.GetActionDown(InputAction::Cancel))
        OnExitFPSButton();
}

// Three outcomes: mouse without Alt locks the cursor and aims; mouse with Alt frees the cursor and
// pauses aiming; touch frees the cursor but leaves aiming running. Outside first-person mode
// nothing is written, so the lock stays as other code set it.
void UIFPS::UpdateCursor() {
    if (!isOn || !FPSControl::IsInFPSMode())
        return;
    Input& input = world().input;
    // Fingers need no captured mouse; with the mouse, Alt held gives the cursor back for the buttons.
    const bool touch = InTouchMode();
    const bool freeCursor = !touch && (input.GetKey(KeyCode::LeftAlt) || input.GetKey(KeyCode::RightAlt));
    input.cursorLocked = !touch && !freeCursor;
    FPSControl::SetAimPaused(freeCursor);
}

// Fires at once, so a tap released before the next Update still gets its shot. A press while input
// is disabled is dropped entirely and does not start firing later.
void UIFPS::OnFireButtonDown() {
    if (!FPSControl::EnableInput())
        return;
    FPSControl::Fire();
    touchFiring = true;
}

void UIFPS::OnFireButtonUp() {
    touchFiring = false;
}

void UIFPS::OnReloadButton() {
    FPSControl::Reload();
}

void UIFPS::OnPrevWeaponButton() {
    FPSControl::SelectPrevWeapon();
}

void UIFPS::OnNextWeaponButton() {
    FPSControl::SelectNextWeapon();
}

void UIFPS::OnExitFPSButton() {
    FPSControl::Hide();
}

void UIFPS::UpdateAmmo() {
    if (Text* label = fpsItem.label.Get())
        label->text = AmmoText(FPSControl::GetCurrentAmmoCount(), FPSControl::GetTotalAmmoCount());
}

void UIFPS::OnShoot() {
    UpdateAmmo();
}

// Only the change from not reloading to reloading starts the routine, so a repeated true does not
// start a second one. On false the routine is not stopped directly; it sees the cleared flag when
// its current wait ends.
void UIFPS::OnReload(bool flag) {
    bool wasReloading = reloading;
    reloading = flag;
    if (!flag) {
        UpdateAmmo();
        return;
    }
    if (!wasReloading)
        StartRoutine(ReloadRoutine());
}

Routine UIFPS::ReloadRoutine() {
    SetShown(recticleObj, false);
    if (Text* t = lbReloading.Get())
        t->text = "Reloading";
    SetShown(reloadProgressObj, true);
    int dots = 1;
    while (reloading) {
        co_await WaitSeconds(0.25f);
        // The reload can end during the wait; checking again here avoids writing one more
        // "Reloading" text.
        if (!reloading)
            break;
        if (Text* t = lbReloading.Get())
            t->text = ReloadingText(dots);
        // The count runs 1, 2, 3, 0 and round again, one step per quarter second.
        dots = (dots + 1) % 4;
    }
    SetShown(reloadProgressObj, false);
    if (Text* t = lbReloading.Get())
        t->text = "";
    SetShown(recticleObj, true);
}

// Also called by _Show to fill in the ammunition and icon. Clearing the flag makes a running
// ReloadRoutine finish, as a weapon change ends the reload display.
void UIFPS::OnSwitchWeapon() {
    UpdateAmmo();
    reloading = false;
    if (Image* icon = fpsItem.imgIcon.Get())
        icon->sprite = FPSControl::GetCurrentWeaponIcon();
}

// Without a panel in the scene the main control's input is still switched off, and Hide switches
// it on again, so that effect does not depend on the panel.
void UIFPS::Show() {
    if (instance)
        instance->_Show();
    else
        UIMainControl::DisableInput();
}

void UIFPS::Hide() {
    if (instance)
        instance->_Hide();
    else
        UIMainControl::EnableInput();
}

void UIFPS::_Show() {
    // Activated first, so the panel hears the weapon's events from now on.
    sceneObject().SetActive(true);
    OnSwitchWeapon();
    // Returns the reload display to rest, whatever a reload interrupted by the last hide left
    // showing.
    if (Text* t = lbReloading.Get())
        t->text = "";
    SetShown(reloadProgressObj, false);
    SetShown(recticleObj, true);
    // Entered with a finger on the tower panel's button: the finger is still down.
    usingTouch_ = world().input.touchCount() > 0;
    // Must follow the assignment to usingTouch_, which InTouchMode reads.
    ShowTouchButtons();
    buttonExit.SetActive(true);
    scrollCD = 0.0f;
    UIMainControl::DisableInput();
    ShowActivating();
}

// touchFiring is cleared right away instead of waiting for OnDisable, which runs only once the
// object is switched off.
void UIFPS::_Hide() {
    UIMainControl::EnableInput();
    touchFiring = false;
    HideDeactivating();
}

} // namespace vh
