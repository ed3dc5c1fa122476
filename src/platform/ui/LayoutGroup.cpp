// Shared placement of laid-out children.
#include "platform/ui/LayoutGroup.h"

#include "platform/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace vh {

void LayoutGroup::OnEnable() {
    ApplyLayout();
}

namespace {
bool LaidOut(const SceneObject& o) {
    return o.activeSelf() && !o.IsDestroyRequested() && GetRectTransform(o);
}
} // namespace

const std::vector<RectTransform*>& LayoutGroup::LayoutChildren() const {
    // Laid out every frame: the list is kept rather than built anew.
    laidOut_.clear();
    for (Transform* child : transform().children()) {
        if (LaidOut(child->sceneObject()))
            laidOut_.push_back(GetRectTransform(child->sceneObject()));
    }
    return laidOut_;
}

int LayoutGroup::LayoutChildCount() const {
    int count = 0;
    for (Transform* child : transform().children())
        count += LaidOut(child->sceneObject()) ? 1 : 0;
    return count;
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
