// Entering and leaving the collision world with the component's lifecycle, and keeping the cached world
// volume in step with the transform.
#include "platform/physics/Collider.h"

#include "platform/Mathf.h"
#include "platform/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

bool Collider::PlainBall(const Transform& t, Vector3& position, double& radius) const {
    // Zero or minus zero on every axis: nothing but the sign bit may be set.
    const uint32_t offsetBits = Mathf::FloatBits(center_.x) | Mathf::FloatBits(center_.y) | Mathf::FloatBits(center_.z);
    if (t.parent() || (offsetBits << 1) != 0)
        return false;
    const Vector3 s = t.localScale();
    const Quaternion q = t.localRotation();
    // v - v is exactly 0 for a finite v and not a number otherwise, so the sum is 0 only when all are finite.
    const float nonFinite =
        (s.x - s.x) + (s.y - s.y) + (s.z - s.z) + (q.x - q.x) + (q.y - q.y) + (q.z - q.z) + (q.w - q.w);
    if (nonFinite != 0.0f)
        return false;
    position = t.localPosition();
    radius = static_cast<double>(static_cast<const SphereCollider&>(*this).radius()) *
             std::max(std::max(std::abs(s.x), std::abs(s.y)), std::abs(s.z));
    return true;
}

void Collider::OnTransformChanged(Transform& t) {
    // Already waiting: the sync reads the placement as it is then.
    if (dirtySlot_ >= 0)
        return;
    // A walking ball mostly stays inside its grid box: its new centre is written now, while the collider is
    // in cache, and nothing waits for the sync. A ball that left its box, or any other change, waits there.
    if (ball_) {
        Vector3 p;
        double radius;
        ballPlain_ = PlainBall(t, p, radius);
        if (ballPlain_ && InBallRange(p, radius)) {
            shape_.center = geom::Vec(p);
            shape_.radius = radius;
            return;
        }
    }
    if (physics_)
        physics_->MarkDirty(*this);
}

void Collider::OnTransformMoved(Transform& t) {
    // Parent, scale, rotation, offset and radius are as the last refresh found them: every change to those
    // comes through OnTransformChanged or marks the collider.
    // A waiting collider is never plain (MarkDirty clears it), so one test covers both.
    if (ballPlain_) {
        const Vector3 p = t.localPosition();
        if (InBallRange(p, shape_.radius)) {
            shape_.center = geom::Vec(p);
            return;
        }
    }
    OnTransformChanged(t);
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
