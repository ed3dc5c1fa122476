/*
 * Fades panels in and out through their canvas group, and keeps a hidden one either parked off
 * screen or switched off. ShowOnScreen and HideAndPark share hideCount_, which tells a parking
 * routine whether a newer show or hide has come since it started.
 */
#include "ui/UIPanel.h"

#include "platform/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIMainControl.h"

namespace vh {

void UIPanel::Awake() {
    thisObj = &sceneObject();
    rectT = GetRectTransform(sceneObject());
    CanvasGroup* group = sceneObject().GetComponent<CanvasGroup>();
    if (!group)
        group = sceneObject().AddComponent<CanvasGroup>();
    canvasGroup = group;
}

void UIPanel::Park(Vector2 at) {
    if (RectTransform* r = rectT.Get())
        r->SetAnchoredPosition(at);
}

void UIPanel::ShowOnScreen(float duration) {
    isOn = true;
    ++hideCount_;
    Park({0.0f, 0.0f});
    UIMainControl::FadeIn(canvasGroup.Get(), duration);
}

void UIPanel::HideAndPark(Vector2 parkAt, float delay, float duration) {
    isOn = false;
    ++hideCount_;
    UIMainControl::FadeOut(canvasGroup.Get(), duration);
    // The routine carries the count of its own hide. Hide, show, hide within the delay counts 1,
    // 2, 3: the first routine wakes with 1, finds 3 and leaves the parking to the last.
    StartRoutine(ParkRoutine(parkAt, delay, hideCount_));
}

Routine UIPanel::ParkRoutine(Vector2 at, float delay, int hideCount) {
    co_await WaitSeconds(delay);
    // A show after this hide owns the panel now; parking it would leave an open panel off screen.
    if (!isOn && hideCount == hideCount_)
        Park(at);
}

void UIPanel::ShowActivating(float duration) {
    isOn = true;
    UIMainControl::FadeIn(canvasGroup.Get(), duration, &sceneObject());
}

void UIPanel::HideDeactivating(float duration) {
    isOn = false;
    UIMainControl::FadeOut(canvasGroup.Get(), duration, &sceneObject());
}

} // namespace vh
