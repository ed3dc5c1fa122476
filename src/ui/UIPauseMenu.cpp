/*
 * Runs the pause panel. The static Show and Hide pass to the registered instance and do nothing
 * without one, and each button hands its press on to UIMainControl, GameControl or the replay
 * recorder. Every show decides afresh whether the wave restart button appears.
 */
#include "ui/UIPauseMenu.h"

#include "core/GameControl.h"
#include "core/ReplayRecorder.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "ui/UI.h"
#include "ui/UIMainControl.h"

namespace vh {

void UIPauseMenu::Awake() {
    UIPanel::Awake();
    instance = this;
    if (CanvasGroup* g = canvasGroup.Get())
        g->alpha = 0.0f;
    Park(kParkedAbove);
}

void UIPauseMenu::Start() {
    auto wire = [this](const Ref<SceneObject>& o, void (UIPauseMenu::*fn)()) {
        if (SceneObject* obj = o.Get())
            UIObject(obj).SetCallback(
                nullptr, nullptr, [this, fn](SceneObject*, int) { (this->*fn)(); }, nullptr);
    };
    wire(butResumeObj, &UIPauseMenu::OnResumeButton);
    wire(butRestartObj, &UIPauseMenu::OnRestartButton);
    wire(butRestartWaveObj, &UIPauseMenu::OnRestartWaveButton);
    wire(butMenuObj, &UIPauseMenu::OnMenuButton);
}

void UIPauseMenu::OnDestroy() {
    // Clears the pointer only if it is still this panel's, so a newer instance stays registered.
    if (instance == this)
        instance = nullptr;
}

void UIPauseMenu::Show() {
    if (instance)
        instance->_Show();
}
void UIPauseMenu::Hide() {
    if (instance)
        instance->_Hide();
}
void UIPauseMenu::_Show() {
    // Only a recorded attempt that has started a wave can go back to one.
    if (SceneObject* o = butRestartWaveObj.Get()) {
        std::vector<int> waves =
            ReplayRecorder::instance ? ReplayRecorder::instance->RestartableWaves() : std::vector<int>{};
        o->SetActive(!waves.empty());
        if (!waves.empty())
            if (Text* label = UIObject(o).label.Get())
                label->text = "Restart wave " + std::to_string(waves.back());
    }
    ShowOnScreen();
}

void UIPauseMenu::OnRestartWaveButton() {
    ReplayRecorder* recorder = ReplayRecorder::instance;
    if (!recorder)
        return;
    // Asked again at the press instead of kept from _Show, so an empty list by now simply does
    // nothing. The last entry is taken, as for the label.
    std::vector<int> waves = recorder->RestartableWaves();
    if (!waves.empty())
        recorder->RestartFromWave(waves.back());
}
// Ignored while the panel is off, so a needless hide starts no fade and no parking routine.
void UIPauseMenu::_Hide() {
    if (isOn)
        HideAndPark();
}

void UIPauseMenu::OnResumeButton() {
    UIMainControl::ResumeGame();
}
void UIPauseMenu::OnRestartButton() {
    GameControl::RestartScene();
}
void UIPauseMenu::OnMenuButton() {
    GameControl::LoadMainMenu();
}

} // namespace vh
