// Shared parts of drawn widgets.
#include "platform/ui/Graphic.h"

#include "platform/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace vh {

// Gives a waking widget the RectTransform it lacks, and computes its drawn colour from colour,
// tint and group alpha without altering the stored values.
void Graphic::Awake() {
    if (!GetComponent<RectTransform>())
        sceneObject().AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color * tint_;
    c.a *= groupAlpha;
    return c;
}

void Graphic::CopyGraphicTo(Graphic& copy) const {
    copy.color = color;
    copy.raycastTarget = raycastTarget;
    // The clone starts with the source's current highlight tint, not white.
    copy.tint_ = tint_;
    copy.SetEnabled(enabled());
}

} // namespace vh
