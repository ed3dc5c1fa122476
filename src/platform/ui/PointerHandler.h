// What the UI event system sends to elements. A component that derives from IPointerHandler receives the
// events of its object; a pointer's events go to the nearest object, from the hit element up, that has
// such a component.
#pragma once

#include "platform/Vector2.h"

namespace vh {

class SceneObject;

struct PointerEventData {
    // -1 the mouse, otherwise the touch's finger id.
    int pointerId = -1;
    // Screen pixels, origin bottom-left.
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    // The graphic's object the pointer is over this frame (null over the scene).
    SceneObject* hitObject = nullptr;
};

class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
    virtual void OnPointerDown(const PointerEventData&) {}
    // Sent to the element that got the down, wherever the pointer is now.
    virtual void OnPointerUp(const PointerEventData&) {}
    // Up over the same element that got the down.
    virtual void OnPointerClick(const PointerEventData&) {}
    // The pointer moved while held; sent to the element that got the down.
    virtual void OnDrag(const PointerEventData&) {}
};

} // namespace vh
