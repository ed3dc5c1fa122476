// Wave and sub-wave helpers.
#include "waves/Wave.h"

#include "units/UnitCreep.h"
#include "waves/PathTD.h"

#include <algorithm>

namespace vh {

// Copies a group's setup field by field and works out how long a wave keeps spawning. A field
// added to the group must be added to the copy by hand, or clones keep its default.
SubWave SubWave::Clone() const {
    SubWave s;
    s.unit = unit;
    s.unitC = unitC;
    s.count = count;
    s.interval = interval;
    s.delay = delay;
    s.path = path;
    s.overrideHP = overrideHP;
    s.overrideShield = overrideShield;
    s.overrideMoveSpd = overrideMoveSpd;
    s.overrideLifeCost = overrideLifeCost;
    s.overrideScoreCost = overrideScoreCost;
    s.overrideValueMin = overrideValueMin;
    s.overrideValueMax = overrideValueMax;
    return s;
}

float Wave::CalculateSpawnDuration() const {
    float longest = 0.0f;
    // A group of 5 with delay 3 and interval 2 ends at 3 + 2 × 4 = 11, as its first creep comes
    // right after the delay.
    for (const SubWave& s : subWaveList)
        longest = std::max(longest, s.delay + s.interval * static_cast<float>(s.count - 1));
    return longest;
}

} // namespace vh
