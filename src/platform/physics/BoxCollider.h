// A box around the collider's centre, turned with the object and scaled per axis.
#pragma once

#include "platform/physics/Collider.h"

namespace vh {

template <typename T> class TypeBuilder;

class BoxCollider : public Collider {
public:
    // Authored fields for content files (they reach the private members the setters guard).
    static void Describe(TypeBuilder<BoxCollider>& t);
    Vector3 size() const { return size_; }
    // Full edge lengths in local space; negative components are taken by their magnitude.
    void SetSize(Vector3 s);

protected:
    geom::Shape ComputeShape() const override;

private:
    Vector3 size_ = Vector3::one();
};

} // namespace vh
