// Base of the drawn UI widgets: a colour, whether pointers can hit it, and the tint a selectable lays over
// it for its highlight state.
#pragma once

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/UiClone.h"

namespace vh {

struct CanvasGroupState;
class RectTransform;

class Graphic : public Component, public UiCloneable {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    void Awake() override;

    RectTransform* rectTransform() const;
    // Set by a Button or Slider for its state; multiplies the colour when drawn, never changes `color`.
    Color tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }
    // The colour that reaches the screen under the given group alpha.
    Color DrawColor(float groupAlpha) const;

    // Appends this widget's commands; `rect` is the world rectangle, `scale` screen pixels per canvas unit.
    virtual void AddDrawCommands(UiDrawList& list, const UiRect& rect, float groupAlpha, float scale) const = 0;

protected:
    void CopyGraphicTo(Graphic& copy) const;

private:
    Color tint_ = Color::white();
};

} // namespace vh
