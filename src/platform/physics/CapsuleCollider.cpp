/*
 * Keeps radius, height and axis within usable ranges and builds a world-space segment with a
 * radius from them. Each accepted change marks the collider for a later rebuild.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vh {

void CapsuleCollider::SetRadius(float r) {
    radius_ = std::max(0.0f, r);
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = std::max(0.0f, h);
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // The axis indexes three-element arrays in ComputeShape, so a refused value leaves the old one
    // in place.
    if (axis < 0 || axis > 2) {
        Log::Warning("CapsuleCollider direction must be 0, 1 or 2 (x, y or z), not " + std::to_string(axis), this);
        return;
    }
    direction_ = axis;
    MarkShapeChanged();
}

geom::Shape CapsuleCollider::ComputeShape() const {
    Vector3 s = AbsScale();
    const float scale[3] = {s.x, s.y, s.z};
    float along = scale[direction_];
    // The larger cross scale wins, which keeps the caps round under uneven scaling.
    float across = std::max(scale[(direction_ + 1) % 3], scale[(direction_ + 2) % 3]);
    double r = static_cast<double>(radius_) * across;
    // Height 2 and radius 0.5 at scale 1 leave 0.5; height 1 leaves 0, a ball.
    double halfSegment = std::max(0.0, 0.5 * static_cast<double>(height_) * along - r);

    const Vector3 local[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    geom::Vec axis(transform().rotation() * local[direction_]);
    axis = axis * (1.0 / std::sqrt(geom::SqrLength(axis)));

    geom::Shape shape;
    shape.kind = geom::ShapeKind::Capsule;
    shape.center = geom::Vec(WorldCenter());
    shape.a = shape.center - axis * halfSegment;
    shape.b = shape.center + axis * halfSegment;
    shape.radius = r;
    return shape;
}

} // namespace vh
