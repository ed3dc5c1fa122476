// A UI image: a named sprite (or a plain colour without one), optionally filled part way.
#pragma once

#include "platform/ui/Graphic.h"

#include <string>

namespace vh {

class Image final : public Graphic {
public:
    // A SpriteLibrary name; empty draws a plain rectangle in `color`.
    std::string sprite;
    UiFillMethod fillMethod = UiFillMethod::None;
    // 0 to 1 of the fill; ignored without a fill method.
    float fillAmount = 1.0f;
    // Drawn as the largest centred square in its rectangle, so a round sprite stays round however the
    // rectangle is stretched (a slider's knob spans the whole track height).
    bool preserveAspect = false;

    void AddDrawCommands(UiDrawList& list, const UiRect& rect, float groupAlpha, float scale) const override;
    Component* CloneInto(SceneObject& target) override;
};

} // namespace vh
