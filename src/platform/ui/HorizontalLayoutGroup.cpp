// Row layout.
#include "platform/ui/HorizontalLayoutGroup.h"

#include "platform/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace vh {

// Adds up sizes and places nothing: with paddings of 10 and 10, three children 50 wide and a
// spacing of 5, the result is 20 + 150 + 10 = 180.
float HorizontalLayoutGroup::preferredWidth() const {
    const auto& children = LayoutChildren();
    float w = static_cast<float>(padding.left + padding.right);
    for (RectTransform* c : children)
        w += c->size().x;
    // There is one gap fewer than there are children; on an empty list the unsigned size() - 1
    // would wrap round to a huge number.
    if (!children.empty())
        w += spacing * static_cast<float>(children.size() - 1);
    return w;
}

float HorizontalLayoutGroup::preferredHeight() const {
    float h = 0.0f;
    for (RectTransform* c : LayoutChildren())
        h = std::max(h, c->size().y);
    return h + static_cast<float>(padding.top + padding.bottom);
}

void HorizontalLayoutGroup::ApplyLayout() {
    RectTransform* own = GetComponent<RectTransform>();
    if (!own)
        return;
    // Before the children's list is taken: the preferred width fills the same list.
    const float preferred = preferredWidth();
    const auto& children = LayoutChildren();
    if (children.empty())
        return;
    UiRect r = own->rect();
    Vector2 align = AlignmentFraction();
    float innerW = r.width - static_cast<float>(padding.left + padding.right);
    float innerH = r.height - static_cast<float>(padding.top + padding.bottom);
    // The free width is shared out by align.x: for that 180 wide row centred in a 300 wide group,
    // x = 10 + (280 - 160) * 0.5 = 70.
    float x = static_cast<float>(padding.left) + (innerW - (preferred - padding.left - padding.right)) * align.x;
    for (RectTransform* c : children) {
        // Read before PlaceChild, which rewrites the anchors and sizeDelta that size() is worked
        // out from.
        Vector2 s = c->size();
        float y = static_cast<float>(padding.top) + (innerH - s.y) * align.y;
        PlaceChild(*c, x, y, s);
        x += s.x + spacing;
    }
}

Component* HorizontalLayoutGroup::CloneInto(SceneObject& target) {
    auto* copy = target.AddComponent<HorizontalLayoutGroup>();
    CopyLayoutTo(*copy);
    copy->spacing = spacing;
    return copy;
}

} // namespace vh
