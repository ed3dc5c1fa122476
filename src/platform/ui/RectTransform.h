// The rectangle of a UI element, placed in its parent's rectangle by anchors, pivot, anchored position and
// size. It sits next to the object's Transform: the UI hierarchy is the Transform hierarchy, and the
// Transform's local position always holds the placement that anchors and anchored position give.
#pragma once

#include "platform/Component.h"
#include "platform/Vector2.h"
#include "platform/render/UiDrawList.h"

namespace vh {

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    // Fractions of the parent's rectangle; equal anchors pin a point, different ones stretch.
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    // The element's own reference point, as a fraction of its size (0, 0 bottom-left).
    Vector2 pivot{0.5f, 0.5f};
    // Pivot offset from the anchor reference point. Writing the field takes effect at the next UI pass or
    // rectangle query; SetAnchoredPosition moves the Transform at once.
    Vector2 anchoredPosition;
    // Size beyond the anchored span (the whole size when the anchors meet).
    Vector2 sizeDelta{100.0f, 100.0f};

    // Places the Transform by the fields at once, so later writes to the local position are seen as moves.
    void Awake() override { Sync(); }

    void SetAnchoredPosition(Vector2 position);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Local rectangle, relative to the pivot, in canvas units.
    UiRect rect() const;
    Vector2 size() const;
    // The rectangle on the screen in pixels (origin bottom-left), scale included.
    UiRect GetWorldRect();
    // The rectangle the anchors refer to: the parent's, or the canvas size for a root canvas.
    UiRect parentRect() const;

    // Brings anchoredPosition and the Transform's local position into agreement: whichever changed since
    // the last call wins (the field, if both did), and a resized parent moves the element with its anchors.
    void Sync();
    // Sync of every rectangle from the root down to this one.
    void SyncChain();

    // Clone support: take over the sync state of the source so the copy behaves the same.
    void CopyFrom(RectTransform& source);

private:
    Vector2 AnchorReference() const;

    Vector2 lastAnchored_;
    Vector2 lastLocal_;
    const Transform* lastParent_ = nullptr;
    bool synced_ = false;
};

// The RectTransform of an object, or null.
RectTransform* GetRectTransform(const SceneObject& object);

} // namespace vh
