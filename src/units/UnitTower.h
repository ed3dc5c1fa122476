// A tower: a unit the player builds on a platform.
#pragma once

#include "units/Unit.h"

namespace vh {

class UnitTower : public Unit {};

} // namespace vh
