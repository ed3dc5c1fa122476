// A ball around the collider's centre; its radius grows with the largest of the object's scale components.
#pragma once

#include "platform/physics/Collider.h"

namespace vh {

template <typename T> class TypeBuilder;

class SphereCollider : public Collider {
public:
    // Authored fields for content files (they reach the private members the setters guard).
    static void Describe(TypeBuilder<SphereCollider>& t);
    SphereCollider() : Collider(true) {}
    float radius() const { return radius_; }
    // Negative radii are taken as 0.
    void SetRadius(float r);

protected:
    geom::Shape ComputeShape() const override;
    void RefreshShape(geom::Shape& shape) const override;

private:
    float radius_ = 0.5f;
};

} // namespace vh
