// Highlight state of pointer-operated widgets.
#include "platform/ui/Selectable.h"

#include "platform/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

namespace vh {

namespace {

// A repeated enter or down from the same pointer leaves the list as it was.
void AddOnce(std::vector<int>& ids, int id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

} // namespace

void Selectable::Awake() {
    // A graphic assigned beforehand is kept.
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    // Forgets the pointers that are over or holding the widget, so an old press or hover does not
    // come back when it is enabled again.
    inside_.clear();
    down_.clear();
    UpdateState();
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Resolve(sceneObject()).interactable;
}

Selectable::SelectionState Selectable::currentState() const {
    // Comes first, so a widget that is not interactable shows Disabled even with a pointer on it.
    if (!IsInteractable())
        return SelectionState::Disabled;
    // With one pointer, dragging off while held empties inside_ and ends Pressed; down_ still has
    // the id, so coming back before the release shows Pressed again.
    if (!down_.empty() && !inside_.empty())
        return SelectionState::Pressed;
    if (!inside_.empty())
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::UpdateState() {
    Graphic* graphic = targetGraphic.Get();
    // With Transition::None the graphic keeps the tint it has.
    if (!graphic || transition != Transition::ColorTint)
        return;
    Color tint = colors.normalColor;
    switch (currentState()) {
    case SelectionState::Normal:
        tint = colors.normalColor;
        break;
    case SelectionState::Highlighted:
        tint = colors.highlightedColor;
        break;
    case SelectionState::Pressed:
        tint = colors.pressedColor;
        break;
    case SelectionState::Disabled:
        tint = colors.disabledColor;
        break;
    }
    graphic->SetTint(tint * colors.colorMultiplier);
}

void Selectable::OnPointerEnter(const PointerEventData& e) {
    AddOnce(inside_, e.pointerId);
    UpdateState();
}

void Selectable::OnPointerExit(const PointerEventData& e) {
    std::erase(inside_, e.pointerId);
    UpdateState();
}

void Selectable::OnPointerDown(const PointerEventData& e) {
    AddOnce(down_, e.pointerId);
    UpdateState();
}

void Selectable::OnPointerUp(const PointerEventData& e) {
    std::erase(down_, e.pointerId);
    UpdateState();
}

void Selectable::CopySelectableTo(Selectable& copy) const {
    copy.interactable = interactable;
    copy.transition = transition;
    copy.colors = colors;
    // Still refers to the source's graphic; RemapReferences replaces it with the graphic the clone
    // map gives.
    copy.targetGraphic = targetGraphic;
    copy.SetEnabled(enabled());
}

// Runs on the source with its clone passed in, so the targetGraphic looked up in the map is the
// source's. The copy has to be a Selectable, as the static_cast does not check it.
void Selectable::RemapReferences(Component& copy, const CloneMap& map) {
    auto& s = static_cast<Selectable&>(copy);
    s.targetGraphic = map.Map(targetGraphic.Get());
}

} // namespace vh
