#include "ui/UIFPS.h"

#include "platform/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/UIMainControl.h"

namespace vh {

void UIFPS::Awake() {
    UIPanel::Awake();
    instance = this;
    if (CanvasGroup* g = canvasGroup.Get())
        g->alpha = 0.0f;
    Park({0.0f, 0.0f});
    sceneObject().SetActive(false);
}

void UIFPS::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void UIFPS::Show() {
    if (instance)
        instance->_Show();
    else
        UIMainControl::DisableInput();
}

void UIFPS::Hide() {
    if (instance)
        instance->_Hide();
    else
        UIMainControl::EnableInput();
}

void UIFPS::_Show() {
    UIMainControl::DisableInput();
    ShowActivating();
}

void UIFPS::_Hide() {
    UIMainControl::EnableInput();
    HideDeactivating();
}

} // namespace vh
