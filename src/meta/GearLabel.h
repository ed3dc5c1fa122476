// A text that shows the gears balance ("coins") and follows every change of the ledger.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"

namespace vh {

class Text;

class GearLabel final : public Component {
public:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Text* text_ = nullptr;
    EventToken changed_;
};

} // namespace vh
