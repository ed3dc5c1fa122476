// Hands a finished effect back: some seconds after each enable its object returns to the pool or is destroyed.
#pragma once

#include "platform/Component.h"

namespace vh {

class SelfDeactivator : public Component {
public:
    bool useObjectPool = true;
    float duration = 1.0f;

    void OnEnable() override;

private:
    Routine DeactivateRoutine();
};

} // namespace vh
