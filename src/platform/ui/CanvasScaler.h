// How a canvas scales with the screen: a constant factor, or a blend between matching the reference
// resolution's width and its height.
#pragma once

#include "platform/Component.h"
#include "platform/Vector2.h"

namespace vh {

class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    // Used by ConstantPixelSize.
    float scaleFactor = 1.0f;
    // Used by ScaleWithScreenSize.
    Vector2 referenceResolution{800.0f, 600.0f};
    // 0 matches the width, 1 the height; in between blends in log space so that halving and doubling the
    // screen weigh the same.
    float matchWidthOrHeight = 0.0f;

    float ComputeScaleFactor(int screenWidth, int screenHeight) const;
};

} // namespace vh
