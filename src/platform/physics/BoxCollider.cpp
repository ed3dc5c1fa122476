/*
 * Keeps a local edge-length size as magnitudes and turns it, with the object's scale, rotation and
 * centre, into a world-space oriented box. Changing the size only marks the collider, so the
 * volume is rebuilt later.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace vh {

void BoxCollider::SetSize(Vector3 s) {
    size_ = {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
    MarkShapeChanged();
}

geom::Shape BoxCollider::ComputeShape() const {
    Vector3 s = AbsScale();
    Quaternion q = transform().rotation();
    geom::Shape shape;
    shape.kind = geom::ShapeKind::Box;
    shape.center = geom::Vec(WorldCenter());
    const Vector3 local[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    for (int i = 0; i < 3; ++i) {
        geom::Vec axis(q * local[i]);
        // Rotations carry float rounding; unit axes keep the half sizes exact.
        shape.axes[i] = axis * (1.0 / std::sqrt(geom::SqrLength(axis)));
    }
    // Half sizes come from full edges: size 2 under scale 3 gives 0.5 * 2 * 3 = 3.
    shape.half = {0.5 * size_.x * s.x, 0.5 * size_.y * s.y, 0.5 * size_.z * s.z};
    return shape;
}

} // namespace vh
