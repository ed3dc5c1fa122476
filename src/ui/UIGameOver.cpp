/*
 * Shows the result of a level and passes the player's choice on to GameControl. Awake subscribes
 * to the victory event and then deactivates the panel, so the event's handler, or a call to the
 * static Show, brings it up with the title and buttons set for a win or a loss.
 */
#include "ui/UIGameOver.h"

#include "core/GameControl.h"
#include "platform/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "ui/UI.h"
#include "ui/UIMainControl.h"

namespace vh {

void UIGameOver::Awake() {
    UIPanel::Awake();
    instance = this;
    if (CanvasGroup* g = canvasGroup.Get())
        g->alpha = 0.0f;
    Park({0.0f, 0.0f});
    // The panel listens for the end of the game while it is in the scene, also while hidden, so it
    // subscribes here instead of OnEnable.
    victoryToken_ = UIMainControl::OnVictory.Subscribe([this](bool won) { _Show(won); });
    // A button reference left unset is skipped, so a scene may omit any of the three.
    auto wire = [this](const Ref<SceneObject>& o, void (UIGameOver::*fn)()) {
        if (SceneObject* obj = o.Get())
            UIObject(obj).SetCallback(
                nullptr, nullptr, [this, fn](SceneObject*, int) { (this->*fn)(); }, nullptr);
    };
    wire(buttonNext, &UIGameOver::OnNextButton);
    wire(butRestartObj, &UIGameOver::OnRestartButton);
    wire(butMenuObj, &UIGameOver::OnMenuButton);
    sceneObject().SetActive(false);
}

// Ends the subscription made in Awake, whose callback captures this panel and must not outlive it.
void UIGameOver::OnDestroy() {
    victoryToken_.Reset();
    if (instance == this)
        instance = nullptr;
}

void UIGameOver::Show(bool won) {
    if (instance)
        instance->_Show(won);
}
void UIGameOver::Hide() {
    if (instance)
        instance->_Hide();
}

// After a loss the next button is hidden unless the main control asks for it at all times.
void UIGameOver::_Show(bool won) {
    if (Text* t = lbTitle.Get())
        t->text = won ? "Level Cleared!" : "Level Lost";
    if (SceneObject* next = buttonNext.Get())
        next->SetActive(won || UIMainControl::AlwaysShowNextButton());
    ShowActivating();
}

void UIGameOver::_Hide() {
    HideDeactivating();
}

void UIGameOver::OnNextButton() {
    GameControl::LoadNextScene();
}
void UIGameOver::OnRestartButton() {
    GameControl::RestartScene();
}
void UIGameOver::OnMenuButton() {
    GameControl::LoadMainMenu();
}

} // namespace vh
