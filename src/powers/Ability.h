// An ability of the energy pool: a database item the player casts on the level.
#pragma once

#include "core/KelvoItem.h"

namespace vh {

struct Ability : KelvoItem {};

} // namespace vh
