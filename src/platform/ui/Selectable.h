// Base of the widgets a pointer operates (Button, Slider): interactable switch, highlight state and the
// colour tint of the target graphic for each state.
#pragma once

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiClone.h"

#include <vector>

namespace vh {

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
};

class Selectable : public Component, public IPointerHandler, public UiCloneable {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // Tinted by state; the graphic on the same object when not set.
    Ref<Graphic> targetGraphic;

    void Awake() override;
    void OnDisable() override;

    // Its own switch, its canvas groups' and being active and enabled.
    bool IsInteractable() const;
    SelectionState currentState() const;
    // Applies the state's tint; the UI pass calls it every frame so group changes show.
    void UpdateState();

    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    void RemapReferences(Component& copy, const CloneMap& map) override;

protected:
    void CopySelectableTo(Selectable& copy) const;

private:
    std::vector<int> inside_;
    std::vector<int> down_;
};

} // namespace vh
