/*
 * Scales the local radius into a world-space ball, which callers get as a new shape or written
 * into one they hold.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

namespace vh {

void SphereCollider::SetRadius(float r) {
    // A NaN radius also becomes 0, because max keeps its first argument.
    radius_ = std::max(0.0f, r);
    MarkShapeChanged();
}

geom::Shape SphereCollider::ComputeShape() const {
    geom::Shape shape;
    RefreshShape(shape);
    return shape;
}

void SphereCollider::RefreshShape(geom::Shape& shape) const {
    const Vector3 s = AbsScale();
    shape.kind = geom::ShapeKind::Sphere;
    shape.center = geom::Vec(WorldCenter());
    // Radius 0.5 at scale (1, 3, 2) gives 1.5.
    shape.radius = static_cast<double>(radius_) * std::max({s.x, s.y, s.z});
}

} // namespace vh
