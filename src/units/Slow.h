// A slow effect: the speed factor while slowed and its duration in seconds.
#pragma once

namespace vh {

struct Slow {
    int effectID = 0;
    float duration = 0.0f;
    float slowMultiplier = 1.0f;

    Slow() = default;
    Slow(float s, float dur) : duration(dur), slowMultiplier(s) {}
    Slow Clone() const { return *this; }
    bool IsValid() const { return duration > 0.0f && slowMultiplier > 0.0f; }
};

} // namespace vh
