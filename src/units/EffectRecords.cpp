// Rolls of the effect records. Every roll is one uniform draw in [0, 1] from the world's generator.
#include "platform/Random.h"
#include "units/InstantKill.h"
#include "units/Stun.h"

namespace vh {

bool Stun::IsApplicable(Random& random) const {
    if (duration <= 0.0f)
        return false;
    return random.Value() < chance;
}

bool InstantKill::IsApplicable(float HP, float fullHP, Random& random) const {
    if (HP / fullHP > HPThreshold)
        return false;
    return random.Value() < chance;
}

} // namespace vh
