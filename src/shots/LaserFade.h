// Fades a beam's line out over a quarter second and scrolls its texture, each time the beam is shown.
#pragma once

#include "platform/Component.h"
#include "platform/Vector2.h"

namespace vh {

class LaserFade : public Component {
public:
    Vector2 uvAnimationRate{1.0f, 0.0f};

    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;

    float fade() const { return fade_; }

private:
    float fade_ = 0.0f;
};

} // namespace vh
