// A light of the scene. The renderer shades with the first enabled directional light, along its object's
// forward direction.
#pragma once

#include "platform/Color.h"
#include "platform/Component.h"

namespace vh {

enum class LightType { Directional, Point };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f; // point lights

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;

private:
    bool registered_ = false;
};

} // namespace vh
