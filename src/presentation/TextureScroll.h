// Scrolls the main texture of its renderer's own material: flowing water, moving belts, energy lines.
#pragma once

#include "platform/Component.h"
#include "platform/Vector2.h"

namespace vh {

class Material;

class TextureScroll : public Component {
public:
    Vector2 uvAnimationRate{1.0f, 0.0f};
    Vector2 uvOffset{0.0f, 0.0f};
    Material* mat = nullptr;

    void Awake() override;
    void Update() override;
};

} // namespace vh
