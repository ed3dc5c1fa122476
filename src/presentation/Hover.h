// A gentle bob along its object's own up axis, in a phase of its own so neighbours do not move together.
#pragma once

#include "platform/Component.h"

namespace vh {

class Hover : public Component {
public:
    float offset = 0.0f;

    void Start() override;
    void Update() override;
};

} // namespace vh
