// Shows the frames per second, averaged over half a second, in the text on its object.
#pragma once

#include "platform/Component.h"

namespace vh {

class Text;

class FrameRate : public Component {
public:
    float updateInterval = 0.5f;
    float accum = 0.0f;
    int frames = 0;
    float timeleft = 0.0f;

    void Start() override;
    void Update() override;

private:
    Text* text_ = nullptr;
};

} // namespace vh
