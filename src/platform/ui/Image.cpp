// Image drawing.
#include "platform/ui/Image.h"

#include "platform/SceneObject.h"

#include <algorithm>

namespace vh {

void Image::AddDrawCommands(UiDrawList& list, const UiRect& rect, float groupAlpha, float /*scale*/) const {
    // Clamped in a local, so the field keeps the value that was written to it.
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    // An empty fill adds no quad at all. Without a fill method an amount of 0 does not hide the
    // image.
    if (fillMethod != UiFillMethod::None && amount <= 0.0f)
        return;
    UiQuad& quad = list.AddQuad();
    quad.rect = rect;
    if (preserveAspect) {
        float side = std::min(rect.width, rect.height);
        // The spare length is split evenly: a 200 by 40 rectangle at x = 0 gives a 40 by 40 square
        // at x = 80.
        quad.rect = {rect.x + (rect.width - side) * 0.5f, rect.y + (rect.height - side) * 0.5f, side, side};
    }
    quad.color = DrawColor(groupAlpha);
    list.Assign(quad.sprite, sprite);
    quad.fill = fillMethod;
    quad.fillAmount = amount;
}

Component* Image::CloneInto(SceneObject& target) {
    auto* copy = target.AddComponent<Image>();
    CopyGraphicTo(*copy);
    copy->sprite = sprite;
    copy->fillMethod = fillMethod;
    copy->fillAmount = fillAmount;
    copy->preserveAspect = preserveAspect;
    return copy;
}

} // namespace vh
