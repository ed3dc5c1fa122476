// A tower: a unit the player builds on a platform.
#pragma once

#include "units/Unit.h"

namespace vh {

enum class _TowerType { Turret = 0, AOE = 1, Support = 2, Resource = 3, Mine = 4, Block = 5 };

class UnitTower : public Unit {
public:
    _TowerType type = _TowerType::Turret;

    void Awake() override {
        isTower = true;
        CreateUnit();
    }
};

} // namespace vh
