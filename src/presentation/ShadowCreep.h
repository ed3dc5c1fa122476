// A drop shadow under a flying creep: follows it, FlyHight below it on the ground.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace vh {

class ShadowCreep : public Component {
public:
    Ref<SceneObject> FatherShadow;
    float FlyHight = 1.0f;

    void Update() override;
};

} // namespace vh
