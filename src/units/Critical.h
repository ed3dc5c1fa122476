// Critical-hit chance and damage multiplier of a stat block.
#pragma once

namespace vh {

struct Critical {
    float chance = 0.0f;
    float dmgMultiplier = 0.0f;
    Critical Clone() const { return *this; }
};

} // namespace vh
