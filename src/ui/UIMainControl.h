// The root of a level's interface: scene taps become tower selection or a build spot, the level's UI
// switches, the screen-to-canvas scale, pause and resume, the perk menu with its blur, the panel swap of
// first-person mode, the shared panel fades, and the static end-of-game event.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Vector3.h"

#include <vector>

namespace vh {

class CanvasGroup;
class CanvasScaler;
class ScreenBlur;
class SceneObject;

class UIMainControl : public Component {
public:
    bool perkMenuOnly = false;
    bool touchMode = false;
    bool usePieBuildMenu = false;
    bool enableHPOverlay = true;
    bool enableTextOverlay = true;
    bool alwaysShowNextButton = true;
    Ref<ScreenBlur> uiBlurEffect;
    bool autoCenterCamera = false;
    bool limitScale = true;
    std::vector<Ref<CanvasScaler>> scalerList;
    bool enableInput = true;
    // The scalers' reference resolution stands upright while the screen is taller than wide, so a phone held
    // upright draws the panels at their size rather than shrunk to the wide layout's width.
    bool uprightReference = false;

    static inline UIMainControl* instance = nullptr;
    using VicAction = Event<bool>;
    // The level-end screen listens here; raised with playerWon when the game ends.
    static inline VicAction OnVictory;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static bool InTouchMode();
    static bool UsePieMenu();
    static bool EnableHPOverlay();
    static bool EnableTextOverlay();
    static bool AlwaysShowNextButton();
    static void DisableInput();
    static void EnableInput();
    static bool IsInputEnabled();
    // Multiply a screen position by it to get a canvas position.
    static float GetScaleFactor();
    static void ClearSelectedTower();
    // The tower last selected by a scene tap, or null.
    static class UnitTower* GetSelectedTower();

    static void FadeIn(CanvasGroup* canvasGroup, float duration = 0.25f, SceneObject* obj = nullptr);
    static void FadeOut(CanvasGroup* canvasGroup, float duration = 0.25f, SceneObject* obj = nullptr);
    static void TogglePause();
    static void PauseGame();
    static void ResumeGame();
    static void OnPerkMenu();
    static void ClosePerkMenu();
    static bool IsPerkMenuOpen();
    // Finishes after `time` seconds of real time, so it also runs while paused.
    static Routine WaitForRealSeconds(float time);

    // A scene tap at a screen point that is not over UI.
    void OnCursorDown(Vector3 cursorPos);
    void OnGameOver(bool won);
    static void OnFPSMode(bool flag);

private:
    // The screen the scalers were last set for.
    int scaledForWidth_ = -1;
    int scaledForHeight_ = -1;
    float scaledForDensity_ = -1.0f;
    // Each scaler's own constant factor, before the screen's pixels per point multiply it.
    std::vector<float> authoredFactors_;
    Routine FadeInRoutine(Ref<CanvasGroup> group, float rate, Ref<SceneObject> obj);
    Routine FadeOutRoutine(Ref<CanvasGroup> group, float rate, Ref<SceneObject> obj);
    Routine ResumeGameRoutine();
    Routine ClosePerkMenuRoutine();
    void _OnPerkMenu();
    // Turns the references and picks the scale modes for the current screen; once per screen size.
    void FitScalers();

    EventToken gameOverToken_;
    EventToken fpsToken_;
    Ref<UnitTower> selected_;
    bool perkMenuOpen_ = false;
};

} // namespace vh
