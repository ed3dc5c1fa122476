/*
 * Binds a Button to set its panel to one fixed state, so pressing it again changes nothing; the
 * opposite state needs a second button.
 */
#include "meta/PanelToggle.h"

#include "meta/MetaUi.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"

namespace vh {

void PanelToggle::Awake() {
    auto* button = sceneObject().GetComponent<Button>();
    if (!button || !panel) {
        Log::Error("PanelToggle on " + sceneObject().name + " needs a Button and a panel", this);
        return;
    }
    click_ = button->onClick.Subscribe([this] { SetShown(panel.Get(), show); });
}

} // namespace vh
