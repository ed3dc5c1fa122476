// A clickable button: raises onClick when a pointer is pressed and released over it while interactable.
#pragma once

#include "platform/Event.h"
#include "platform/ui/Selectable.h"

namespace vh {

class Button final : public Selectable {
public:
    Event<> onClick;

    void OnPointerClick(const PointerEventData& e) override;
    // Clicks it from code, with the same interactable check as a pointer.
    void Press();

    Component* CloneInto(SceneObject& target) override;
};

} // namespace vh
