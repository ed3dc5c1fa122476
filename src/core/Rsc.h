// One resource of the level (an in-level currency) with its current amount.
#pragma once

#include "core/KelvoItem.h"

namespace vh {

struct Rsc : KelvoItem {
    int value = 0;
    Rsc Clone() const { return *this; }
};

} // namespace vh
