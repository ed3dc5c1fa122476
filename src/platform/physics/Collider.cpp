// Entering and leaving the collision world with the component's lifecycle, and keeping the cached world
// volume in step with the transform.
#include "platform/physics/Collider.h"

#include "platform/SceneObject.h"
#include "platform/physics/Physics.h"

#include <cmath>

namespace vh {

Collider::~Collider() {
    // Normally OnDisable already took it out; this covers a collider freed without one.
    if (physics_)
        physics_->Remove(*this);
}

void Collider::SetCenter(Vector3 c) {
    center_ = c;
    MarkShapeChanged();
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_)
        return;
    isTrigger_ = trigger;
    if (physics_ && leaf_)
        physics_->TriggerChanged(*this);
}

void Collider::PreAwake() {
    Physics::Get(world()).Add(*this);
}

void Collider::OnEnable() {
    Physics::Get(world()).Add(*this);
}

void Collider::OnDisable() {
    if (physics_)
        physics_->Remove(*this);
}

void Collider::OnTransformChanged(Transform&) {
    // Only marked: a collider moved again and again before any query reads it is brought up to date once.
    MarkShapeChanged();
}

void Collider::MarkShapeChanged() {
    if (physics_ && dirtySlot_ < 0)
        physics_->MarkDirty(*this);
}

geom::Shape Collider::worldShape() const {
    return isInWorld() && dirtySlot_ < 0 ? shape_ : ComputeShape();
}

Bounds Collider::bounds() const {
    geom::Aabb box = geom::BoundsOf(worldShape());
    Vector3 lo = box.min.ToVector3(), hi = box.max.ToVector3();
    return Bounds((lo + hi) * 0.5f, hi - lo);
}

Vector3 Collider::ClosestPoint(Vector3 position) const {
    return geom::ClosestPoint(worldShape(), geom::Vec(position)).ToVector3();
}

bool Collider::OverlapsSphere(Vector3 sphereCenter, float radius) const {
    return radius >= 0.0f && geom::OverlapsSphere(worldShape(), geom::Vec(sphereCenter), radius);
}

Vector3 Collider::WorldCenter() const {
    const Transform& t = transform();
    // Centred on a root object, the collider sits at its position: the scaled and rotated zero offset adds
    // nothing there, as long as scale and rotation are finite numbers (else the offset is not a plain zero).
    if (center_.x == 0.0f && center_.y == 0.0f && center_.z == 0.0f && !t.parent()) {
        const Vector3 s = t.localScale();
        const Quaternion q = t.localRotation();
        if (std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && std::isfinite(q.x) &&
            std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
            return t.localPosition();
    }
    return t.TransformPoint(center_);
}

Vector3 Collider::AbsScale() const {
    Vector3 s = transform().lossyScale();
    return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

} // namespace vh
