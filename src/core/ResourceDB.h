// The database asset "DB_Kelvo/ResourceDB": the level resources in the order every amount list follows.
#pragma once

#include "core/Rsc.h"
#include "platform/Component.h"

#include <vector>

namespace vh {

class ResourceDB : public Component {
public:
    std::vector<Rsc> rscList;
};

} // namespace vh
