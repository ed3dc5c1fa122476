// The look of a scene's air and light: sky gradient, hemisphere ambient, fog and the sun's shadows. A scene
// without one keeps the camera's clear colour, a flat grey ambient and no fog; shadows are on either way.
#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

namespace vh {

struct EnvironmentSettings {
    bool drawSky = true;
    Color skyZenith{0.22f, 0.42f, 0.78f, 1.0f};
    Color skyHorizon{0.86f, 0.84f, 0.76f, 1.0f};
    // Ambient from above and from below, blended by how far a surface faces up.
    Color skyAmbient{0.40f, 0.47f, 0.62f, 1.0f};
    Color groundAmbient{0.30f, 0.26f, 0.20f, 1.0f};
    // Exponential-squared fog towards the horizon colour; 0 turns it off.
    float fogDensity = 0.008f;
    bool shadows = true;
    // Half the side of the square around the view's focus that the sun's shadow map covers, in metres.
    float shadowDistance = 30.0f;

    // What a scene without an Environment is drawn with.
    static const EnvironmentSettings& Fallback();
};

class Environment : public Component, public EnvironmentSettings {
public:
    void OnEnable() override;
    void OnDisable() override;
    ~Environment() override;

private:
    bool registered_ = false;
};

} // namespace vh
