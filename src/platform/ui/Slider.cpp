// Slider value, pointer dragging and the fill and handle placement.
#include "platform/ui/Slider.h"

#include "platform/Mathf.h"
#include "platform/SceneObject.h"

namespace vh {

// Turns pointer positions into a value and the value into anchors for the fill and handle. A press
// or drag is measured as a fraction of the track, passed to SetValue as a value between the
// limits, and UpdateVisuals then places both rectangles from the stored result. Setters send their
// input through this clamp, which sorts the limits first so that a range of 10 down to 0 still
// works.
float Slider::ClampValue(float v) const {
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers)
        v = Mathf::Round(v);
    return v;
}

void Slider::SetValueWithoutNotify(float v) {
    value = ClampValue(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float next = ClampValue(v);
    // The comparison uses the clamped number, so pushing past an end already reached raises
    // nothing: at 1 in a range of 0 to 1, SetValue(5) gives 1 again.
    bool changed = next != value;
    value = next;
    UpdateVisuals();
    if (changed)
        onValueChanged.Raise(value);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue)
        return 0.0f;
    // Signed differences keep a reversed range working: limits 10 and 0 with value 4 give -6 / -10
    // = 0.6. Equal limits would divide by zero, hence the early return.
    return Mathf::Clamp01((ClampValue(value) - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) {
    SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(n));
}

void Slider::UpdateVisuals() {
    value = ClampValue(value);
    float n = normalizedValue();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = horizontal ? 0 : 1;
    auto set = [axis](Vector2& v, float f) { (axis == 0 ? v.x : v.y) = f; };
    // The fill stretches from its starting edge to n; a reversed direction pins the far edge
    // instead, so n = 0.25 covers 0.75 to 1.
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 lo{0.0f, 0.0f};
        Vector2 hi{1.0f, 1.0f};
        if (reversed)
            set(lo, 1.0f - n);
        else
            set(hi, n);
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 lo{0.0f, 0.0f};
        Vector2 hi{1.0f, 1.0f};
        // Both anchors get the same coordinate along the axis, so the handle sits at a point while
        // still spanning the other axis.
        float at = reversed ? 1.0f - n : n;
        set(lo, at);
        set(hi, at);
        handle->anchorMin = lo;
        handle->anchorMax = hi;
    }
}

void Slider::SetFromPointer(Vector2 p) {
    // The area the fill or handle moves in is the one the pointer is measured against.
    RectTransform* area = nullptr;
    for (RectTransform* r : {handleRect.Get(), fillRect.Get()}) {
        if (r && r->transform().parent()) {
            area = GetRectTransform(r->transform().parent()->sceneObject());
            if (area)
                break;
        }
    }
    if (!area)
        area = GetComponent<RectTransform>();
    if (!area)
        return;
    UiRect r = area->GetWorldRect();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    float length = horizontal ? r.width : r.height;
    // A track without length leaves the value alone and avoids dividing by zero.
    if (length <= 0.0f)
        return;
    float n = horizontal ? (p.x - r.x) / length : (p.y - r.y) / length;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom)
        n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable())
        SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable())
        SetFromPointer(e.position);
}

Component* Slider::CloneInto(SceneObject& target) {
    auto* copy = target.AddComponent<Slider>();
    CopySelectableTo(*copy);
    copy->minValue = minValue;
    copy->maxValue = maxValue;
    copy->wholeNumbers = wholeNumbers;
    copy->value = value;
    copy->direction = direction;
    copy->fillRect = fillRect;
    copy->handleRect = handleRect;
    return copy;
}

// CloneInto copied references to the source's own rectangles; here they are replaced through the
// clone map.
void Slider::RemapReferences(Component& copy, const CloneMap& map) {
    Selectable::RemapReferences(copy, map);
    auto& s = static_cast<Slider&>(copy);
    s.fillRect = map.Map(fillRect.Get());
    s.handleRect = map.Map(handleRect.Get());
}

} // namespace vh
