/*
 * Turns a level's input and pause state into calls on the other panels. Each frame Update refits
 * the canvas scalers, handles the cancel key, then filters the tap before OnCursorDown makes it a
 * tower selection or a build spot. Most static functions forward to the single `instance` and do
 * nothing, or return a default, while there is none. Fades and the closing of menus run as
 * routines on that instance and count real time, so a time scale of 0 does not hold them up.
 */
#include "ui/UIMainControl.h"

#include "building/BuildManager.h"
#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/ScreenBlur.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "ui/CameraControl.h"
#include "ui/LevelStats.h"
#include "ui/UI.h"
#include "ui/UIAbilityButton.h"
#include "ui/UIBuildButton.h"
#include "ui/UIFPS.h"
#include "ui/UIHUD.h"
#include "ui/UIPauseMenu.h"
#include "ui/UIPerkMenu.h"
#include "ui/UITowerView.h"
#include "units/UnitTower.h"

#include <algorithm>

namespace vh {

void UIMainControl::Awake() {
    instance = this;
    // The end page's figures count from the moment the level's interface comes up.
    LevelStats::Of(world()).Begin();
}

// The tokens hold the subscriptions, and OnDisable resets them, so a disabled control no longer
// reacts to these events.
void UIMainControl::OnEnable() {
    gameOverToken_ = Kelvo::onGameOverE.Subscribe([this](bool won) { OnGameOver(won); });
    fpsToken_ = Kelvo::onFPSModeE.Subscribe([](bool flag) { OnFPSMode(flag); });
}

void UIMainControl::OnDisable() {
    gameOverToken_.Reset();
    fpsToken_.Reset();
}

void UIMainControl::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

// Does its work only when the width, height or density differs from the last fit, so it is cheap
// to call each frame. With limitScale on, a reference width of 1920 and a density of 2, a screen
// under 3840 pixels wide scales with the screen, and a wider one keeps a constant size.
void UIMainControl::FitScalers() {
    const Input& in = world().input;
    const float density = in.pixelsPerPoint > 0.0f ? in.pixelsPerPoint : 1.0f;
    if (in.screenWidth == scaledForWidth_ && in.screenHeight == scaledForHeight_ && density == scaledForDensity_)
        return;
    scaledForWidth_ = in.screenWidth;
    scaledForHeight_ = in.screenHeight;
    scaledForDensity_ = density;
    const bool upright = in.screenHeight > in.screenWidth;
    // New entries start at 0, which marks a factor not captured yet. The first fit stores the
    // scaler's own factor, and later fits multiply that one instead of their own earlier result: a
    // factor of 1 becomes 3 at density 3, then 2 at density 2, not 6.
    authoredFactors_.resize(scalerList.size(), 0.0f);
    for (size_t i = 0; i < scalerList.size(); ++i) {
        CanvasScaler* s = scalerList[i].Get();
        if (!s)
            continue;
        if (authoredFactors_[i] <= 0.0f)
            authoredFactors_[i] = s->scaleFactor > 0.0f ? s->scaleFactor : 1.0f;
        if (uprightReference) {
            const Vector2 r = s->referenceResolution;
            const float longSide = std::max(r.x, r.y);
            const float shortSide = std::min(r.x, r.y);
            // Built from the longer and shorter side rather than by swapping, so repeated fits
            // give the same answer: 1920 by 1080 becomes 1080 by 1920 upright and returns when the
            // screen is wide again.
            s->referenceResolution = upright ? Vector2{shortSide, longSide} : Vector2{longSide, shortSide};
        }
        // Sizes are compared in points, so a screen that reports its device pixels (three to a point on many
        // phones) is not taken for a big one and drawn at a third of the size; at constant size a canvas unit
        // stays a point. The mode reads the reference width just turned, so an upright screen is compared with
        // the upright width.
        if (limitScale)
            s->uiScaleMode = static_cast<float>(in.screenWidth) < s->referenceResolution.x * density
                                 ? CanvasScaler::ScaleMode::ScaleWithScreenSize
                                 : CanvasScaler::ScaleMode::ConstantPixelSize;
        s->scaleFactor = authoredFactors_[i] * density;
    }
}

void UIMainControl::Start() {
    // No screen measures -1, so this forces the fit below to run in full.
    scaledForWidth_ = scaledForHeight_ = -1;
    scaledForDensity_ = -1.0f;
    FitScalers();
    // Here the perk menu stands alone: the level's other panels are switched off where they exist,
    // and the menu opens with its close button disabled.
    if (perkMenuOnly) {
        for (Component* panel : std::initializer_list<Component*>{UIHUD::instance, UIBuildButton::instance,
                                                                  UIAbilityButton::instance, UITowerView::instance}) {
            if (panel)
                panel->sceneObject().SetActive(false);
        }
        UIPerkMenu::DisableCloseButton();
        OnPerkMenu();
    }
}

void UIMainControl::Update() {
    // Only the instance that woke last handles input, so two controls cannot both act on one
    // press.
    if (instance != this)
        return;
    const Input& in = world().input;
    // A window resized or turned rescales the panels, as a start at that size does.
    FitScalers();
    // One place for the escape (back) key, so a single press does one thing: it closes the perk menu,
    // else the tower panel, else pauses or resumes.
    if (enableInput && in.GetActionDown(InputAction::Cancel)) {
        if (perkMenuOpen_)
            ClosePerkMenu();
        else if (UITowerView::IsOn())
            UITowerView::Hide();
        else
            TogglePause();
    }
    if (!enableInput)
        return;
    // A second finger means a pinch or a rotate, never a selection.
    if (in.touchCount() >= 2)
        return;
    // A press over the interface belongs to the widget there. Either pointer id being on it keeps
    // the press from the scene.
    if (UI::IsCursorOnUI(0) || UI::IsCursorOnUI(-1))
        return;
    if (!in.GetMouseButtonDown(0))
        return;
    OnCursorDown(in.mousePosition());
}

void UIMainControl::OnCursorDown(Vector3 cursorPos) {
    UnitTower* tower = GameControl::Select(cursorPos);
    // Runs for a miss as well, where the null tower clears the previous selection.
    GameControl::SelectTower(tower);
    selected_ = tower;
    if (tower) {
        if (!BuildManager::UseDragNDrop())
            UIBuildButton::Hide();
        if (autoCenterCamera)
            CameraControl::SetPosition(tower->transform().position());
        UITowerView::Show(tower);
        return;
    }
    UITowerView::Hide();
    if (BuildManager::UseDragNDrop())
        return;
    // Reached only by a tap that hit no tower while building works by tapped spots. The result
    // goes to the build buttons whatever its status, but the camera moves only to an available
    // spot.
    BuildInfo info = BuildManager::CheckBuildPoint(cursorPos, -1);
    UIBuildButton::Show(info);
    if (info.status == _TileStatus::Available && autoCenterCamera)
        CameraControl::SetPosition(info.position);
}

bool UIMainControl::InTouchMode() {
    return instance && instance->touchMode;
}
bool UIMainControl::UsePieMenu() {
    return instance && instance->usePieBuildMenu;
}
bool UIMainControl::EnableHPOverlay() {
    return instance ? instance->enableHPOverlay : true;
}
bool UIMainControl::EnableTextOverlay() {
    return instance ? instance->enableTextOverlay : true;
}
bool UIMainControl::AlwaysShowNextButton() {
    return instance && instance->alwaysShowNextButton;
}
void UIMainControl::DisableInput() {
    if (instance)
        instance->enableInput = false;
}
void UIMainControl::EnableInput() {
    if (instance)
        instance->enableInput = true;
}
bool UIMainControl::IsInputEnabled() {
    return instance && instance->enableInput;
}

// Reads the first scaler only, so the others are taken to share its scale. At constant size a
// factor of 2 gives 0.5; scaling with the screen, a reference width of 1920 on a 960 pixel screen
// gives 2. Cases that would divide by zero fall back to 1.
float UIMainControl::GetScaleFactor() {
    if (!instance || instance->scalerList.empty())
        return 1.0f;
    CanvasScaler* s = instance->scalerList.front().Get();
    if (!s)
        return 1.0f;
    if (s->uiScaleMode == CanvasScaler::ScaleMode::ConstantPixelSize)
        return s->scaleFactor != 0.0f ? 1.0f / s->scaleFactor : 1.0f;
    if (s->uiScaleMode == CanvasScaler::ScaleMode::ScaleWithScreenSize) {
        const int width = instance->world().input.screenWidth;
        return width > 0 ? s->referenceResolution.x / static_cast<float>(width) : 1.0f;
    }
    return 1.0f;
}

// The game's selection and the panel are cleared even without an instance; only the remembered
// tower needs one.
void UIMainControl::ClearSelectedTower() {
    GameControl::SelectTower(nullptr);
    UITowerView::Hide();
    if (instance)
        instance->selected_ = nullptr;
}

UnitTower* UIMainControl::GetSelectedTower() {
    return instance ? instance->selected_.Get() : nullptr;
}

// Duration becomes a rate of progress per second: 0.25 s gives 4. A duration of zero or less gives
// a million, which in practice ends the fade on the next frame.
void UIMainControl::FadeIn(CanvasGroup* canvasGroup, float duration, SceneObject* obj) {
    if (instance)
        instance->StartRoutine(instance->FadeInRoutine(canvasGroup, duration > 0.0f ? 1.0f / duration : 1e6f, obj));
}

void UIMainControl::FadeOut(CanvasGroup* canvasGroup, float duration, SceneObject* obj) {
    if (instance)
        instance->StartRoutine(instance->FadeOutRoutine(canvasGroup, duration > 0.0f ? 1.0f / duration : 1e6f, obj));
}

// Takes handles rather than pointers, because the group or object may be destroyed during a frame
// wait; each use asks again and skips what is gone.
Routine UIMainControl::FadeInRoutine(Ref<CanvasGroup> group, float rate, Ref<SceneObject> obj) {
    if (SceneObject* o = obj.Get())
        o->SetActive(true);
    float progress = 0.0f;
    while (progress < 1.0f) {
        if (CanvasGroup* g = group.Get())
            g->alpha = progress;
        co_await NextFrame();
        progress += world().time.unscaledDeltaTime * rate;
    }
    // The loop last writes a value below 1 and progress may then overshoot, so the end value is
    // set outright.
    if (CanvasGroup* g = group.Get())
        g->alpha = 1.0f;
}

Routine UIMainControl::FadeOutRoutine(Ref<CanvasGroup> group, float rate, Ref<SceneObject> obj) {
    float progress = 0.0f;
    while (progress < 1.0f) {
        if (CanvasGroup* g = group.Get())
            g->alpha = 1.0f - progress;
        co_await NextFrame();
        progress += world().time.unscaledDeltaTime * rate;
    }
    if (CanvasGroup* g = group.Get())
        g->alpha = 0.0f;
    // Switched off only after the alpha has reached 0. UIMessage depends on this, as an inactive
    // item counts as free there.
    if (SceneObject* o = obj.Get())
        o->SetActive(false);
}

Routine UIMainControl::WaitForRealSeconds(float time) {
    co_await vh::WaitRealSeconds(time);
}

// In a state that is neither playing nor paused, such as an ended level, this does nothing.
void UIMainControl::TogglePause() {
    if (GameControl::IsGamePlaying())
        PauseGame();
    else if (GameControl::IsGamePaused())
        ResumeGame();
}

void UIMainControl::PauseGame() {
    Log::Info("_PauseGame");
    GameControl::PauseGame();
    UIPauseMenu::Show();
}

void UIMainControl::ResumeGame() {
    if (instance)
        instance->StartRoutine(instance->ResumeGameRoutine());
}

Routine UIMainControl::ResumeGameRoutine() {
    Log::Info("_ResumeGame");
    GameControl::ResumeGame();
    UIPauseMenu::Hide();
    co_await WaitForRealSeconds(0.25f);
}

void UIMainControl::OnPerkMenu() {
    if (instance)
        instance->_OnPerkMenu();
}

void UIMainControl::_OnPerkMenu() {
    UITowerView::Hide();
    CameraControl::FadeBlur(uiBlurEffect.Get(), 0.0f, 2.0f);
    CameraControl::TurnBlurOn();
    // An ended level keeps its Over state; pausing it would let a resume bring it back to play.
    if (!GameControl::IsGameOver())
        GameControl::PauseGame();
    UIPerkMenu::Show();
    perkMenuOpen_ = true;
    // Set directly as well, so time also stops for an ended level, where the pause above was
    // skipped.
    world().time.timeScale = 0.0f;
}

void UIMainControl::ClosePerkMenu() {
    if (instance)
        instance->StartRoutine(instance->ClosePerkMenuRoutine());
}

bool UIMainControl::IsPerkMenuOpen() {
    return instance && instance->perkMenuOpen_;
}

Routine UIMainControl::ClosePerkMenuRoutine() {
    CameraControl::FadeBlur(uiBlurEffect.Get(), 2.0f, 0.0f);
    CameraControl::TurnBlurOff();
    if (!GameControl::IsGameOver())
        GameControl::ResumeGame();
    UIPerkMenu::Hide();
    // Cleared before the wait, so a cancel press during that quarter second goes to the tower
    // panel or the pause toggle instead of closing the menu twice.
    perkMenuOpen_ = false;
    // Has to count real time: for an ended level the resume above was skipped, so the time scale
    // may still be 0 until the line after the wait restores it.
    co_await WaitForRealSeconds(0.25f);
    // The second resume: a pause taken during the wait is left alone.
    if (!GameControl::IsGamePaused())
        world().time.timeScale = 1.0f;
}

void UIMainControl::OnFPSMode(bool flag) {
    if (flag) {
        UIBuildButton::Hide();
        UIAbilityButton::Hide();
        UIFPS::Show();
    } else {
        // No tapped spot lies behind this call, so the buttons are shown without build info.
        UIBuildButton::Show(std::nullopt);
        UIAbilityButton::Show();
        UIFPS::Hide();
    }
}

void UIMainControl::OnGameOver(bool won) {
    OnVictory.Raise(won);
}

} // namespace vh
