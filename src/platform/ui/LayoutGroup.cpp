// Shared placement of laid-out children.
#include "platform/ui/LayoutGroup.h"

#include "platform/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace vh {

void LayoutGroup::OnEnable() {
    ApplyLayout();
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* child : transform().children()) {
        SceneObject& o = child->sceneObject();
        if (!o.activeSelf() || o.IsDestroyRequested())
            continue;
        if (RectTransform* r = GetRectTransform(o))
            out.push_back(r);
    }
    return out;
}

void LayoutGroup::PlaceChild(RectTransform& child, float x, float y, Vector2 size) const {
    child.anchorMin = Vector2{0.0f, 1.0f};
    child.anchorMax = Vector2{0.0f, 1.0f};
    child.sizeDelta = size;
    child.SetAnchoredPosition({x + child.pivot.x * size.x, -(y + (1.0f - child.pivot.y) * size.y)});
}

Vector2 LayoutGroup::AlignmentFraction() const {
    int a = static_cast<int>(childAlignment);
    // The anchors run upper, middle, lower rows of left, centre, right.
    return {static_cast<float>(a % 3) * 0.5f, static_cast<float>(a / 3) * 0.5f};
}

void LayoutGroup::CopyLayoutTo(LayoutGroup& copy) const {
    copy.padding = padding;
    copy.childAlignment = childAlignment;
    copy.SetEnabled(enabled());
}

} // namespace vh
