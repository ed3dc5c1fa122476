/*
 * Turns shop item ids into saved upgrade levels, and saved levels into tower stats. Attach
 * connects the shop to CheckPurchase, which can refuse an item, and to OnUpgradeItemPurchased,
 * which stores its level; both read the id through ParseItem. Load collects the tower levels into
 * an array ordered like kTowerKeys, and Apply combines them with the tables below. Apply starts
 * from the base values here and not from a tower's current stats, so running it twice does not
 * compound the upgrades.
 */
#include "ui/UpgradeLevels.h"

#include "platform/Log.h"
#include "platform/store/SaveStore.h"
#include "platform/store/Shop.h"
#include "units/UnitTower.h"

#include <charconv>

namespace vh {

// A key's position is its index in TowerLevels, for Load and Apply alike. The strings are also the
// keys in the save, so a renamed one no longer finds the level stored under its old name.
const std::array<const char*, UpgradeLevels::kTowerKeyCount> UpgradeLevels::kTowerKeys = {
    "GunJetRange",  "GunJetDamage", "GunJetCooldown", "GunJetCrift",  "GunJetStun",    "SlowRange",
    "SlowCooldown", "SlowDamage",   "SlowTime",       "CannonRange",  "CannonDamage",  "CannonCooldown",
    "CannonCrift",  "CannonStun",   "LaserRange",     "LaserDamage",  "LaserCooldown", "LaserCrift",
    "LaserStun",    "BombRange",    "BombDamage",     "BombCooldown", "BombCrift",     "BombStun",
    "SunrayRange",  "SunrayDamage", "SunrayCooldown", "SunrayCrift",  "SunrayStun",    "BeamRange",
    "BeamDamage",   "BeamCooldown", "BeamCrift",      "BeamStun"};

namespace {

// Apply joins the name with "Range", "Damage" and the like to form a key, so it has to match the
// prefix in kTowerKeys exactly. The arrays are indexed by tier, and the tower of a tier sits at
// firstPosition + tier.
struct Family {
    const char* name;
    int firstPosition;
    // Decimal base values, so that the product with a factor is the decimal one.
    std::array<double, 4> range;
    std::array<double, 4> damageMin;
    std::array<double, 4> damageMax;
    std::array<double, 4> cooldown;
    std::array<double, 4> slowMultiplier;
};

// Empty braces fill an array with zeros. Those zeros are not written to a tower: Apply leaves the
// damage out for Slow and reads slowMultiplier for Slow alone.
const Family kFamilies[] = {
    {"GunJet", 0, {3.5, 3.8, 4.1, 4.5}, {0.5, 1, 2, 4}, {1, 2, 3, 6}, {0.2, 0.2, 0.2, 0.2}, {}},
    {"Slow", 4, {3.5, 3.8, 4.1, 4.5}, {}, {}, {1, 1, 1, 1}, {0.7, 0.65, 0.6, 0.55}},
    {"Cannon", 8, {4, 4.4, 4.8, 5.2}, {3, 6, 11, 20}, {4, 8, 15, 26}, {1, 1, 1, 1}, {}},
    {"Laser", 12, {4, 4.4, 4.8, 5.2}, {7, 14, 25, 56}, {8, 16, 32, 60}, {1, 1, 1, 1}, {}},
    {"Bomb", 16, {4.4, 4.8, 5.2, 5.5}, {7, 15, 30, 58}, {9, 18, 35, 64}, {1, 1, 1, 1}, {}},
    {"Sunray", 20, {2.5, 2.8, 3.1, 3.5}, {16, 32, 62, 130}, {18, 42, 74, 140}, {2, 2, 2, 2}, {}},
    {"Beam", 24, {4.8, 5.2, 5.6, 6}, {19, 38, 82, 165}, {21, 44, 88, 171}, {1, 1, 1, 1}, {}},
};

// The index is the level, 0 to 5. Factor 1 at level 0 writes the plain base value.
constexpr double kRangeFactor[] = {1, 1.07, 1.13, 1.2, 1.32, 1.45};
constexpr double kDamageFactor[] = {1, 1.1, 1.25, 1.5, 1.85, 2.2};
// Every family's cooldown levels are factors of its level-0 value, the GunJet's too: written as absolute
// seconds against its 0.2 s they would make a bought level slower than none.
constexpr double kCooldownFactor[] = {1, 0.93, 0.86, 0.75, 0.66, 0.55};
constexpr double kSlowFactor[] = {1, 0.95, 0.89, 0.83, 0.76, 0.7};
// This table and the chances below hold final values, not factors: level 0 sets a duration of 1 or
// a chance of 0, whatever the tower was authored with.
constexpr float kSlowTime[] = {1, 1.1f, 1.2f, 1.32f, 1.43f, 1.55f};
constexpr float kCritGunJet[] = {0, 0.03f, 0.06f, 0.13f, 0.2f, 0.3f};
constexpr float kCritOther[] = {0, 0.03f, 0.06f, 0.11f, 0.2f, 0.3f};
constexpr float kStunGunJet[] = {0, 0.02f, 0.04f, 0.06f, 0.08f, 0.1f};
constexpr float kStunOther[] = {0, 0.03f, 0.06f, 0.11f, 0.2f, 0.3f};

// The decimal product taken to the nearest float (4.8 × 1.07 = 5.136).
float Times(double base, double factor) {
    return static_cast<float>(base * factor);
}

int KeyIndex(std::string_view key) {
    for (size_t i = 0; i < UpgradeLevels::kTowerKeyCount; ++i)
        if (key == UpgradeLevels::kTowerKeys[i])
            return static_cast<int>(i);
    return -1;
}

bool IsAtomKey(std::string_view key) {
    return key == "AtomRange" || key == "AtomCooldown" || key == "AtomStun" || key == "AtomDamage";
}

} // namespace

std::optional<UpgradeLevels::Item> UpgradeLevels::ParseItem(std::string_view id) {
    size_t digits = id.size();
    // Walks back over the trailing digits: "CannonDamage3" stops at 12, which leaves the first 12
    // characters as the key and "3" as the level.
    while (digits > 0 && id[digits - 1] >= '0' && id[digits - 1] <= '9')
        --digits;
    if (digits == id.size() || digits == 0)
        return std::nullopt;
    std::string key(id.substr(0, digits));
    int level = 0;
    auto [ptr, ec] = std::from_chars(id.data() + digits, id.data() + id.size(), level);
    // A number too large for int comes back as an error, so it is refused instead of wrapping into
    // a valid level.
    if (ec != std::errc() || ptr != id.data() + id.size())
        return std::nullopt;
    // The beam's stun items carry an extra "s".
    if (key == "BeamStuns")
        key = "BeamStun";
    else if (key == "BeamStun")
        return std::nullopt;
    const int maxLevel = key == "AtomDamage" ? 10 : 5;
    if ((KeyIndex(key) < 0 && !IsAtomKey(key)) || level < 1 || level > maxLevel)
        return std::nullopt;
    return Item{key, level};
}

UpgradeLevels::TowerLevels UpgradeLevels::Load(SaveStore& store) {
    TowerLevels levels{};
    if (!store.Exists("BeamRange"))
        return levels;
    for (size_t i = 0; i < kTowerKeyCount; ++i) {
        // A key that cannot be read stays at 0. The range is not checked here; Apply does that
        // before it indexes a table.
        if (auto v = store.LoadInt(kTowerKeys[i]); !v.IsError())
            levels[i] = v.Value();
    }
    return levels;
}

void UpgradeLevels::Apply(const std::vector<UnitTower*>& towerDB, const TowerLevels& levels) {
    auto level = [&](const std::string& key) {
        // An unknown key gives -1, which valid refuses, so the stat stays as it is and no table is
        // read out of bounds.
        int i = KeyIndex(key);
        return i >= 0 ? levels[i] : -1;
    };
    auto valid = [](int l) { return l >= 0 && l <= 5; };
    // The tables address towers by position; a database without the seven families of four in their
    // order would have unrelated towers overwritten, so it is left as authored.
    if (towerDB.size() < kFamilyTowerCount)
        return;
    for (const Family& f : kFamilies) {
        const std::string name = f.name;
        const bool slow = name == "Slow";
        const bool gunJet = name == "GunJet";
        for (int tier = 0; tier < 4; ++tier) {
            // The size check above covers the highest position, 24 + 3 = 27.
            UnitTower* tower = towerDB[f.firstPosition + tier];
            if (!tower || tower->stats.empty())
                continue;
            UnitStat& s = tower->stats.front();
            if (int l = level(name + "Range"); valid(l))
                s.range = Times(f.range[tier], kRangeFactor[l]);
            // A GunJet at level 3 gets 0.2 * 0.75 = 0.15 s.
            if (int l = level(name + "Cooldown"); valid(l))
                s.cooldown = Times(f.cooldown[tier], kCooldownFactor[l]);
            if (slow) {
                // The "Damage" key of this family drives the strength of the slow. A smaller
                // multiplier slows more: tier 0 at level 5 goes from 0.7 to 0.49.
                if (int l = level("SlowDamage"); valid(l))
                    s.slow.slowMultiplier = Times(f.slowMultiplier[tier], kSlowFactor[l]);
                if (int l = level("SlowTime"); valid(l))
                    s.slow.duration = kSlowTime[l];
                continue;
            }
            if (int l = level(name + "Damage"); valid(l)) {
                // One factor for both ends keeps the minimum below the maximum: Cannon tier 2 at
                // level 3 goes from 11-15 to 16.5-22.5.
                s.damageMin = Times(f.damageMin[tier], kDamageFactor[l]);
                s.damageMax = Times(f.damageMax[tier], kDamageFactor[l]);
            }
            if (int l = level(name + "Crift"); valid(l))
                s.crit.chance = (gunJet ? kCritGunJet : kCritOther)[l];
            if (int l = level(name + "Stun"); valid(l))
                s.stun.chance = (gunJet ? kStunGunJet : kStunOther)[l];
        }
    }
}

std::string UpgradeLevels::CheckPurchase(SaveStore& store, std::string_view itemId) {
    std::optional<Item> item = ParseItem(itemId);
    if (!item || !store.Exists(item->key))
        return "";
    auto held = store.LoadInt(item->key);
    // With level 3 held, item 2 is refused while 3 and 4 pass.
    if (!held.IsError() && held.Value() > item->level)
        return "A higher level is already bought";
    return "";
}

void UpgradeLevels::OnUpgradeItemPurchased(SaveStore& store, std::string_view itemId) {
    std::optional<Item> item = ParseItem(itemId);
    if (!item)
        return;
    // This changes the save alone; towers follow when the levels are loaded and applied again.
    if (auto saved = store.Save(item->level, item->key); saved.IsError())
        Log::Warning("upgrade shop: saving " + item->key + " failed: " + saved.GetError().message);
}

// Both callbacks keep a reference to the store, so it has to outlive their use by the shop.
void UpgradeLevels::Attach(Shop& shop, SaveStore& store) {
    shop.SetPurchaseCheck([&store](const std::string& id) { return CheckPurchase(store, id); });
    shop.SetPurchaseHandler([&store](const std::string& id) { OnUpgradeItemPurchased(store, id); });
}

} // namespace vh
