// Building blocks for the panels the services draw in code (house ads, the best-waves board).
#pragma once

#include "platform/Color.h"
#include "platform/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

namespace vh::panel_parts {

// What a text getter answers for a part that is gone.
inline const std::string kEmpty;

// With both anchors on one point, size is the element's real size; with anchors apart it is added
// to the span between them, so zero fills that span. The world makes the object under parent, and
// the caller only borrows the pointer.
inline RectTransform* Element(World& world, const std::string& name, Transform& parent, Vector2 anchorMin,
                              Vector2 anchorMax, Vector2 position, Vector2 size) {
    SceneObject* o = world.CreateObject(name, &parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->sizeDelta = size;
    r->SetAnchoredPosition(position);
    return r;
}

// The anchors are fixed at the parent's centre, so position is an offset from there. The text
// itself is left for the caller to set.
inline Text* Label(World& world, const std::string& name, Transform& parent, Vector2 position, Vector2 size,
                   int fontSize, Color color, UiTextAnchor alignment = UiTextAnchor::MiddleCenter) {
    RectTransform* r = Element(world, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto* t = r->sceneObject().AddComponent<Text>();
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    // A label lying over a button would otherwise take the pointer in the button's place.
    t->raycastTarget = false;
    return t;
}

inline Image* Panel(World& world, const std::string& name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax,
                    Vector2 position, Vector2 size, Color color) {
    RectTransform* r = Element(world, name, parent, anchorMin, anchorMax, position, size);
    auto* image = r->sceneObject().AddComponent<Image>();
    image->color = color;
    return image;
}

} // namespace vh::panel_parts
