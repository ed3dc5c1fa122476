// A perk of the in-level tech tree: a database item the player buys during a level.
#pragma once

#include "core/KelvoItem.h"

namespace vh {

struct Perk : KelvoItem {};

} // namespace vh
