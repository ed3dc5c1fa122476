// Damage over time: `value` damage every `interval` seconds for `duration` seconds.
#pragma once

namespace vh {

struct Dot {
    int effectID = 0;
    float duration = 0.0f;
    float interval = 0.0f;
    float value = 0.0f;

    Dot() = default;
    Dot(float dur, float i, float val) : duration(dur), interval(i), value(val) {}
    Dot Clone() const { return *this; }
    // Unbounded for a zero interval; the damage routine never ticks such a dot more than once (see Unit).
    float GetTotalDamage() const { return duration / interval * value; }
};

} // namespace vh
