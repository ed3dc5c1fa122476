// Turns its object now and then towards a random angle about one axis, easing there.
#pragma once

#include "platform/Component.h"
#include "platform/Quaternion.h"

namespace vh {

enum class _Axis { X = 0, Y = 1, Z = 2 };

class RandomRotate : public Component {
public:
    _Axis rotateAxis = _Axis::Y;
    float min = -30.0f;
    float max = 30.0f;
    Quaternion targetRot = Quaternion::identity();
    float rotateSpeed = 0.0f;

    void Start() override;
    void Update() override;

private:
    Routine RotateRoutine();
};

} // namespace vh
