// A stun effect: chance to apply and duration in seconds.
#pragma once

namespace vh {

class Random;

struct Stun {
    float chance = 0.0f;
    float duration = 0.0f;

    Stun() = default;
    Stun(float c, float dur) : chance(c), duration(dur) {}
    Stun Clone() const { return *this; }
    bool IsValid() const { return duration > 0.0f && chance > 0.0f; }
    // Rolls only when there is a duration to apply.
    bool IsApplicable(Random& random) const;
};

} // namespace vh
