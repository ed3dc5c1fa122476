// Spins its object about the world's up axis: 35 degrees a second per unit of speed.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"

namespace vh {

class RotateYaxis : public Component {
public:
    float speed = 5.0f;
    Ref<Transform> thisT;

    void Awake() override { thisT = &transform(); }
    void Update() override;
};

} // namespace vh
