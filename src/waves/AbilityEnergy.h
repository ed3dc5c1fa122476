// Ability energy given by destroyed creeps and cleared waves: it goes to the level's ability manager. Tests
// may watch it through the hook instead.
#pragma once

#include "powers/AbilityManager.h"

namespace vh {

struct AbilityEnergy {
    static inline void (*gainEnergyHook)(float value) = nullptr;
    static void GainEnergy(float value) {
        if (gainEnergyHook)
            gainEnergyHook(value);
        else
            AbilityManager::GainEnergy(value);
    }
};

} // namespace vh
