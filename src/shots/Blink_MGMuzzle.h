// A machine-gun muzzle flash: blinks its renderer every 0.05 s and jitters its position a little.
#pragma once

#include "platform/Component.h"

namespace vh {

class Blink_MGMuzzle : public Component {
public:
    float posOffset = 0.025f;

    void OnEnable() override;

private:
    Routine BlinkRoutine();
};

} // namespace vh
