// Pointer events of an element as subscribable events, for code that reacts to an element without being a
// component class of its own (the game's pointer callback bridge sits on this or on IPointerHandler).
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/ui/PointerHandler.h"

namespace vh {

class PointerEvents final : public Component, public IPointerHandler {
public:
    Event<const PointerEventData&> onPointerEnter;
    Event<const PointerEventData&> onPointerExit;
    Event<const PointerEventData&> onPointerDown;
    Event<const PointerEventData&> onPointerUp;
    Event<const PointerEventData&> onPointerClick;
    Event<const PointerEventData&> onDrag;

    void OnPointerEnter(const PointerEventData& e) override { onPointerEnter.Raise(e); }
    void OnPointerExit(const PointerEventData& e) override { onPointerExit.Raise(e); }
    void OnPointerDown(const PointerEventData& e) override { onPointerDown.Raise(e); }
    void OnPointerUp(const PointerEventData& e) override { onPointerUp.Raise(e); }
    void OnPointerClick(const PointerEventData& e) override { onPointerClick.Raise(e); }
    void OnDrag(const PointerEventData& e) override { onDrag.Raise(e); }
};

} // namespace vh
