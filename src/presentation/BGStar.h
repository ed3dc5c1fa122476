// A background star field that stays around whichever camera is the main one, also after a switch into or
// out of first-person view.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

namespace vh {

class BGStar : public Component {
public:
    void OnEnable() override;
    void OnDisable() override { token_.Reset(); }
    void OnRefreshMainCamera();

private:
    EventToken token_;
};

} // namespace vh
