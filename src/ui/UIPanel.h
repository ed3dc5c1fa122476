// What every level panel shares: its object, rectangle and canvas group, and showing and hiding by the
// shared fades, parked off screen or deactivated while hidden. Panels are never destroyed.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Vector2.h"

namespace vh {

class CanvasGroup;
class RectTransform;
class SceneObject;

class UIPanel : public Component {
public:
    Ref<SceneObject> thisObj;
    Ref<RectTransform> rectT;
    Ref<CanvasGroup> canvasGroup;
    bool isOn = false;

    void Awake() override;

    static constexpr Vector2 kParkedAway{-5000.0f, -5000.0f};
    static constexpr Vector2 kParkedAbove{0.0f, 99999.0f};

protected:
    // Brings the panel on screen and fades it in.
    void ShowOnScreen(float duration = 0.25f);
    // Fades it out and parks it after `delay` of game time, unless a show came in between.
    void HideAndPark(Vector2 parkAt = kParkedAway, float delay = 0.25f, float duration = 0.25f);
    // Fades in with activation, fades out with deactivation.
    void ShowActivating(float duration = 0.25f);
    void HideDeactivating(float duration = 0.25f);
    void Park(Vector2 at);

private:
    Routine ParkRoutine(Vector2 at, float delay, int hideCount);
    int hideCount_ = 0;
};

} // namespace vh
