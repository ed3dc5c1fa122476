// Rectangle layout: anchors and pivot against the parent rectangle, kept in step with the Transform.
#include "platform/ui/RectTransform.h"

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <vector>

namespace vh {

namespace {

bool Same(Vector2 a, Vector2 b) {
    return a.x == b.x && a.y == b.y;
}

// Null for a canvas that is not a root, whose rectangle then follows its anchors like that of
// other elements.
Canvas* RootCanvasOn(const SceneObject& object) {
    Canvas* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

} // namespace

RectTransform* GetRectTransform(const SceneObject& object) {
    return object.GetComponent<RectTransform>();
}

// Climbs the hierarchy: the parent's rect() needs its size, which needs its own parent's
// rectangle, until a root canvas answers with its size or a parent without a RectTransform ends
// the climb.
UiRect RectTransform::parentRect() const {
    if (Canvas* canvas = RootCanvasOn(sceneObject())) {
        Vector2 s = canvas->size();
        return {0.0f, 0.0f, s.x, s.y};
    }
    Transform* parent = transform().parent();
    if (!parent)
        return {};
    if (const RectTransform* p = GetRectTransform(parent->sceneObject()))
        return p->rect();
    return {};
}

Vector2 RectTransform::size() const {
    if (Canvas* canvas = RootCanvasOn(sceneObject()))
        return canvas->size();
    UiRect p = parentRect();
    // In a parent 400 wide, anchors at 0 and 1 with a sizeDelta.x of -20 give 380; equal anchors
    // leave sizeDelta alone.
    return {p.width * (anchorMax.x - anchorMin.x) + sizeDelta.x, p.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

UiRect RectTransform::rect() const {
    Vector2 s = size();
    // The pivot is the origin, so a 100 by 50 element with its pivot in the middle starts at (-50,
    // -25).
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const {
    UiRect p = parentRect();
    // The pivot's fraction of the way from anchorMin to anchorMax: anchors 0.2 and 0.6 with pivot
    // 0.5 refer to 0.4 of the parent's width.
    float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    return {p.x + p.width * ax, p.y + p.height * ay};
}

void RectTransform::Sync() {
    Transform& t = transform();
    if (Canvas* canvas = RootCanvasOn(sceneObject())) {
        canvas->UpdateRootTransform();
        // Read after the canvas has updated the Transform, so that change is not taken for a move
        // later.
        lastLocal_ = {t.localPosition().x, t.localPosition().y};
        lastAnchored_ = anchoredPosition;
        lastParent_ = t.parent();
        synced_ = true;
        return;
    }
    Vector3 local = t.localPosition();
    Vector2 local2{local.x, local.y};
    Vector2 reference = AnchorReference();
    if (!synced_) {
        // A fresh element is placed by its fields, as authored content expects.
    } else if (!Same(anchoredPosition, lastAnchored_)) {
        // The field was written; it wins.
    } else if (lastParent_ != t.parent() || !Same(local2, lastLocal_)) {
        // Works the offset back from where the Transform stands: local 30 with the reference at 10
        // gives 20. A resized parent alone does not come here; the offset stays and the new
        // reference moves the element.
        anchoredPosition = local2 - reference;
    }
    Vector2 wanted = reference + anchoredPosition;
    // Writes to the Transform only when the position differs, and keeps its z.
    if (!Same(wanted, local2))
        t.SetLocalPosition({wanted.x, wanted.y, local.z});
    lastAnchored_ = anchoredPosition;
    lastLocal_ = wanted;
    lastParent_ = t.parent();
    synced_ = true;
}

namespace {
// From the top of the chain down: each rectangle is placed inside its parent's.
void SyncFrom(Transform* t) {
    if (!t)
        return;
    SyncFrom(t->parent());
    if (RectTransform* r = GetRectTransform(t->sceneObject()))
        r->Sync();
}
} // namespace

void RectTransform::SyncChain() {
    SyncFrom(&transform());
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    anchoredPosition = position;
    SyncChain();
}

// Solves the formula in size() for sizeDelta: in a parent 400 wide with anchors 0.25 and 0.75, a
// size of 300 needs 300 - 200 = 100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float newSize) {
    UiRect p = parentRect();
    if (axis == Axis::Horizontal)
        sizeDelta.x = newSize - p.width * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = newSize - p.height * (anchorMax.y - anchorMin.y);
}

UiRect RectTransform::GetWorldRect() {
    SyncChain();
    UiRect r = rect();
    const Transform& t = transform();
    // All four corners are needed, since under a rotation any of them can be the outermost; the
    // result is the upright box around them.
    Vector3 corners[4] = {t.TransformPoint({r.x, r.y, 0.0f}), t.TransformPoint({r.x + r.width, r.y, 0.0f}),
                          t.TransformPoint({r.x, r.y + r.height, 0.0f}),
                          t.TransformPoint({r.x + r.width, r.y + r.height, 0.0f})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vector3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void RectTransform::CopyFrom(RectTransform& source) {
    // Settles a pending field write or Transform move in the source first, so the copied fields
    // and sync state agree.
    source.Sync();
    anchorMin = source.anchorMin;
    anchorMax = source.anchorMax;
    pivot = source.pivot;
    anchoredPosition = source.anchoredPosition;
    sizeDelta = source.sizeDelta;
    lastAnchored_ = source.lastAnchored_;
    lastLocal_ = source.lastLocal_;
    // The copy's own parent, not the source's: otherwise the next Sync would see a new parent and
    // derive anchoredPosition from the local position.
    lastParent_ = transform().parent();
    synced_ = source.synced_;
}

} // namespace vh
