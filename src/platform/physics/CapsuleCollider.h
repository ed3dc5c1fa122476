// A capsule (a segment swept by a ball) along one local axis. `height` is the full length, caps included; a
// capsule no longer than it is wide is a ball.
#pragma once

#include "platform/physics/Collider.h"

namespace vh {

template <typename T> class TypeBuilder;

class CapsuleCollider : public Collider {
public:
    // Authored fields for content files (they reach the private members the setters guard).
    static void Describe(TypeBuilder<CapsuleCollider>& t);
    enum Direction { XAxis = 0, YAxis = 1, ZAxis = 2 };

    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    // 0, 1 or 2 for the local x, y or z axis; other values are refused with a warning.
    int direction() const { return direction_; }
    void SetDirection(int axis);

protected:
    geom::Shape ComputeShape() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = YAxis;
};

} // namespace vh
