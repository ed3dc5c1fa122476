// The pumping motion of a resource tower's piston: down from its resting place and back, never above it.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "platform/Vector3.h"

namespace vh {

class RscTowerPump : public Component {
public:
    float speed = 5.0f;
    float mag = 1.0f;
    Vector3 origin;
    Ref<Transform> thisT;

    void Start() override;
    void Update() override;
};

} // namespace vh
