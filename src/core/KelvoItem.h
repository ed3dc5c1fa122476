// Base record of the item databases: abilities, perks, resources, armour and damage types.
#pragma once

#include <string>

namespace vh {

struct KelvoItem {
    int ID = -1;
    std::string name;
    std::string icon; // sprite name
};

} // namespace vh
