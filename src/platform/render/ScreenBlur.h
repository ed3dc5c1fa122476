// A full-screen blur behind menus. Strength 0 draws nothing; 1 is the usual blur and the fade routines go
// up to 2 for a stronger one. Values are kept between 0 and 2.
#pragma once

#include "platform/Component.h"

namespace vh {

class ScreenBlur : public Component {
public:
    static constexpr float kMaxStrength = 2.0f;

    float strength() const { return strength_; }
    void SetStrength(float s) { strength_ = s < 0.0f ? 0.0f : (s > kMaxStrength ? kMaxStrength : s); }

    void OnEnable() override;
    void OnDisable() override;
    ~ScreenBlur() override;

private:
    float strength_ = 1.0f;
    bool registered_ = false;
};

} // namespace vh
