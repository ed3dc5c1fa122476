// Ability energy given by destroyed creeps and cleared waves. The ability manager takes it through this
// hook once a level has one; without it the gain goes nowhere, which is the neutral answer.
#pragma once

namespace vh {

struct AbilityEnergy {
    static inline void (*gainEnergyHook)(int value) = nullptr;

    static void GainEnergy(int value) {
        if (gainEnergyHook)
            gainEnergyHook(value);
    }
};

} // namespace vh
