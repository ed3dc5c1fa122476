// Base of the layout groups: places the active children of its object inside its rectangle. An enabled
// group lays out when it is enabled and on every UI pass (so added, removed or toggled children are
// placed); a disabled one leaves the children where they are.
#pragma once

#include "platform/Component.h"
#include "platform/Vector2.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/UiClone.h"

#include <vector>

namespace vh {

class RectTransform;

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

class LayoutGroup : public Component, public UiCloneable {
public:
    RectOffset padding;
    UiTextAnchor childAlignment = UiTextAnchor::UpperLeft;

    void OnEnable() override;
    // Places the children now.
    virtual void ApplyLayout() = 0;

protected:
    // Active children with a rectangle, in sibling order, in a list the group keeps (valid until the next call).
    const std::vector<RectTransform*>& LayoutChildren() const;
    int LayoutChildCount() const;
    // Pins a child by its top-left corner at (x, y) below the group's top-left corner, with the given size.
    void PlaceChild(RectTransform& child, float x, float y, Vector2 size) const;
    // 0, 0.5 or 1 of the free space along each axis, from the alignment (x from the left, y from the top).
    Vector2 AlignmentFraction() const;
    void CopyLayoutTo(LayoutGroup& copy) const;

private:
    mutable std::vector<RectTransform*> laidOut_;
};

} // namespace vh
