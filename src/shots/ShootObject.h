// What a unit or the first-person weapon fires: a projectile, missile, beam or effect that carries an
// attack to its target.
#pragma once

#include "platform/Component.h"

namespace vh {

class ShootObject : public Component {};

} // namespace vh
