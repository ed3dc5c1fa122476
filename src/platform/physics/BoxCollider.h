// A box around the collider's centre, turned with the object and scaled per axis.
#pragma once

#include "platform/physics/Collider.h"

namespace vh {

class BoxCollider : public Collider {
public:
    Vector3 size() const { return size_; }
    // Full edge lengths in local space; negative components are taken by their magnitude.
    void SetSize(Vector3 s);

protected:
    geom::Shape ComputeShape() const override;

private:
    Vector3 size_ = Vector3::one();
};

} // namespace vh
