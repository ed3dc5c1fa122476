// Instant kill: a chance to kill a target whose HP share is at or below the threshold.
#pragma once

namespace vh {

class Random;

struct InstantKill {
    float chance = 0.0f;
    float HPThreshold = 0.3f;

    InstantKill() = default;
    InstantKill(float c, float th) : chance(c), HPThreshold(th) {}
    InstantKill Clone() const { return *this; }
    bool IsValid() const { return HPThreshold > 0.0f && chance > 0.0f; }
    bool IsApplicable(float HP, float fullHP, Random& random) const;
};

} // namespace vh
