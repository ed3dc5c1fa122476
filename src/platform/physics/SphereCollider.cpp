#include "platform/physics/SphereCollider.h"

#include <algorithm>

namespace vh {

void SphereCollider::SetRadius(float r) {
    radius_ = std::max(0.0f, r);
    MarkShapeChanged();
}

geom::Shape SphereCollider::ComputeShape() const {
    Vector3 s = AbsScale();
    geom::Shape shape;
    shape.kind = geom::ShapeKind::Sphere;
    shape.center = geom::Vec(WorldCenter());
    shape.radius = static_cast<double>(radius_) * std::max({s.x, s.y, s.z});
    return shape;
}

} // namespace vh
