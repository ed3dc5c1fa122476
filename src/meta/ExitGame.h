// The back key of a screen: closes open panels first, then goes back (straight to "Start" from "Shop",
// otherwise through the loading screen), or else asks whether to quit.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

#include <string>
#include <vector>

namespace vh {

class ExitGame final : public Component {
public:
    Ref<SceneObject> ExitPanel;
    std::vector<Ref<SceneObject>> ListPanel;
    bool _Back = false;
    std::string _BackLvName;

    void Start() override;
    void Update() override;

    // What the back key does, callable from a button.
    void Back();
    void ExitFc();
};

} // namespace vh
