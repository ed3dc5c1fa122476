// A creep: a unit that walks a route towards the destination.
#pragma once

#include "units/Unit.h"

namespace vh {

class UnitCreep : public Unit {
public:
    int lifeCost = 1;

    void Awake() override {
        isCreep = true;
        CreateUnit();
    }
};

} // namespace vh
