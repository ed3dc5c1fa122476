// A slider between minValue and maxValue. The value is clamped (and rounded with wholeNumbers); a pointer
// sets it by pressing or dragging along the fill area; the fill and handle rectangles follow it.
#pragma once

#include "platform/Event.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace vh {

class Slider final : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    // Written directly (authoring, content), the value is put in range at the next UI pass without an
    // event; SetValue does it at once and raises onValueChanged when it changed.
    float value = 0.0f;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    // The value `v` would become.
    float ClampValue(float v) const;
    // Puts the field in range and moves the fill and handle.
    void UpdateVisuals();

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

    Component* CloneInto(SceneObject& target) override;
    void RemapReferences(Component& copy, const CloneMap& map) override;

private:
    void SetFromPointer(Vector2 screenPoint);
};

} // namespace vh
