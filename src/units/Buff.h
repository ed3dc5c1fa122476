// The buff a support unit gives to the units in its range. Buffs are recognised by record, not by value.
#pragma once

namespace vh {

struct Buff {
    int effectID = 0;
    float damageBuff = 0.0f;
    float cooldownBuff = 0.0f;
    float rangeBuff = 0.0f;
    float criticalBuff = 0.0f;
    float hitBuff = 0.0f;
    float dodgeBuff = 0.0f;
    float regenHP = 0.0f;
    Buff Clone() const { return *this; }
};

} // namespace vh
