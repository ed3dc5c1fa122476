// A button that shows (or hides) one panel of its screen.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

namespace vh {

class PanelToggle final : public Component {
public:
    Ref<SceneObject> panel;
    bool show = true;
    void Awake() override;

private:
    EventToken click_;
};

} // namespace vh
