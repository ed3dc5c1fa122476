// The first-person panel: shown while the player holds a tower's weapon; scene taps are off meanwhile.
#pragma once

#include "ui/UIPanel.h"

namespace vh {

class UIFPS : public UIPanel {
public:
    bool touchMode = false;
    static inline UIFPS* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    static void Show();
    static void Hide();
    static bool IsOn() { return instance && instance->isOn; }
    virtual void _Show();
    virtual void _Hide();
};

} // namespace vh
