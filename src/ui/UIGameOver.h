// The game-over panel: "Level Cleared!" or "Level Lost", with next, restart and main-menu buttons.
#pragma once

#include "ui/UIPanel.h"

namespace vh {

class Text;

class UIGameOver : public UIPanel {
public:
    Ref<Text> lbTitle;
    Ref<SceneObject> buttonNext;
    static inline UIGameOver* instance = nullptr;
    Ref<SceneObject> butRestartObj;
    Ref<SceneObject> butMenuObj;

    void Awake() override;
    void OnDestroy() override;

    static void Show(bool won);
    static void Hide();
    static bool IsOn() { return instance && instance->isOn; }
    void _Show(bool won);
    void _Hide();

    void OnNextButton();
    void OnRestartButton();
    void OnMenuButton();

private:
    EventToken victoryToken_;
};

} // namespace vh
