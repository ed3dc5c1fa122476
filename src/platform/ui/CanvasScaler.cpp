// Scale factor of a canvas for a screen size.
#include "platform/ui/CanvasScaler.h"

#include <cmath>

namespace vh {

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const {
    float factor = 1.0f;
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        factor = scaleFactor;
    } else if (referenceResolution.x > 0.0f && referenceResolution.y > 0.0f && screenWidth > 0 && screenHeight > 0) {
        float logWidth = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
        float logHeight = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
        float match = matchWidthOrHeight < 0.0f ? 0.0f : (matchWidthOrHeight > 1.0f ? 1.0f : matchWidthOrHeight);
        factor = std::exp2(logWidth + (logHeight - logWidth) * match);
    }
    // A zero or negative factor would make the canvas infinite; keep layout finite.
    return factor > 1e-4f ? factor : 1e-4f;
}

} // namespace vh
