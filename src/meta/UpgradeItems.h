// Upgrade items of the upgrade shop: an item id is an upgrade key followed by a level ("CannonDamage3"),
// except the Beam stun items, "BeamStuns1" to "BeamStuns5". Buying one saves the level under its key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vh {

class SaveStore;

struct UpgradeItemLevel {
    std::string key;
    int level = 0;
};

// The key and level an item id sets, or none for an id that is not an upgrade item.
std::optional<UpgradeItemLevel> ParseUpgradeItem(std::string_view itemId);

// Saves the bought level; any other id changes nothing. False when the save failed.
bool OnUpgradeItemPurchased(SaveStore& save, std::string_view itemId);

} // namespace vh
