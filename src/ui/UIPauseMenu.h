// The pause panel: shown while the player pauses the level, with resume, restart and main-menu buttons.
#pragma once

#include "ui/UIPanel.h"

namespace vh {

class UIPauseMenu : public UIPanel {
public:
    static inline UIPauseMenu* instance = nullptr;
    Ref<SceneObject> butResumeObj;
    Ref<SceneObject> butRestartObj;
    // Optional: restarts the attempt from the start of the wave now running (from its replay mark).
    Ref<SceneObject> butRestartWaveObj;
    Ref<SceneObject> butMenuObj;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Show();
    static void Hide();
    static bool IsOn() { return instance && instance->isOn; }
    void _Show();
    void _Hide();

    void OnResumeButton();
    void OnRestartButton();
    void OnRestartWaveButton();
    void OnMenuButton();
};

} // namespace vh
