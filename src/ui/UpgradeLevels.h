// The permanent upgrade levels bought in the upgrade shop: the 34 tower keys and the four "Atom" keys,
// the shop items that set them, and the tables that turn a level into the stats of a tower family's
// first stat block.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class SaveStore;
class Shop;
class UnitTower;

class UpgradeLevels {
public:
    static constexpr size_t kTowerKeyCount = 34;
    static const std::array<const char*, kTowerKeyCount> kTowerKeys;
    using TowerLevels = std::array<int, kTowerKeyCount>;

    struct Item {
        std::string key;
        int level = 0;
    };
    // "CannonDamage3" → CannonDamage 3; "BeamStuns3" → BeamStun 3; "AtomDamage10" → AtomDamage 10.
    // Anything else, or a level out of the shop's range, is no upgrade item.
    static std::optional<Item> ParseItem(std::string_view itemId);

    // The saved tower levels; all 0 unless the store holds "BeamRange".
    static TowerLevels Load(SaveStore& store);
    // Seven families of four tiers, in database order.
    static constexpr size_t kFamilyTowerCount = 28;
    // Writes each key's level (0-5) into the first stat block of its family's four towers, addressed by
    // position in the tower database. A database of fewer than 28 towers is left alone.
    static void Apply(const std::vector<UnitTower*>& towerDB, const TowerLevels& levels);

    // "" when buying the item may go on; a reason when it would lower the level already saved.
    static std::string CheckPurchase(SaveStore& store, std::string_view itemId);
    // After the shop took the price: saves the item's level under its key.
    static void OnUpgradeItemPurchased(SaveStore& store, std::string_view itemId);
    // The shop asks CheckPurchase first and reports purchases to OnUpgradeItemPurchased.
    static void Attach(Shop& shop, SaveStore& store);
};

} // namespace vh
