// Button clicks.
#include "platform/ui/Button.h"

#include "platform/SceneObject.h"

namespace vh {

// Pointer clicks and presses from code share one path, so a button that is not interactable raises
// onClick for neither.
void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Press() {
    if (IsInteractable())
        onClick.Raise();
}

Component* Button::CloneInto(SceneObject& target) {
    auto* copy = target.AddComponent<Button>();
    CopySelectableTo(*copy);
    return copy;
}

} // namespace vh
