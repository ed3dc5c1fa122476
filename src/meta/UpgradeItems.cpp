/*
 * Turns a bought item id back into an upgrade key and level and writes that level to the save.
 * Each known key is tried as a prefix, and what follows must be a level within that key's range,
 * so an unknown or malformed id leaves the save untouched.
 */
#include "meta/UpgradeItems.h"

#include "meta/KeySave.h"
#include "platform/Log.h"
#include "platform/store/SaveStore.h"

namespace vh {

std::optional<UpgradeItemLevel> ParseUpgradeItem(std::string_view itemId) {
    for (const char* key : KeySave::kUpgradeKeys) {
        std::string_view k = key;
        // The Beam stun items carry an extra "s" before the level.
        std::string prefix = k == KeySave::KeyBeamStun ? "BeamStuns" : std::string(k);
        // An id equal to the prefix is refused too, so digits.front() below has a character to
        // read.
        if (itemId.size() <= prefix.size() || itemId.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view digits = itemId.substr(prefix.size());
        // Two digits at most keep the level far from overflow.
        if (digits.size() > 2 || digits.front() == '0')
            continue;
        int level = 0;
        bool numeric = true;
        for (char c : digits) {
            if (c < '0' || c > '9')
                numeric = false;
            level = level * 10 + (c - '0');
        }
        int top = k == KeySave::KeyAtomDamage ? 10 : 5;
        if (numeric && level >= 1 && level <= top)
            return UpgradeItemLevel{std::string(k), level};
    }
    return std::nullopt;
}

bool OnUpgradeItemPurchased(SaveStore& save, std::string_view itemId) {
    std::optional<UpgradeItemLevel> item = ParseUpgradeItem(itemId);
    if (!item)
        return true;
    if (auto saved = save.Save(item->level, item->key); saved.IsError()) {
        Log::Warning("upgrade shop: " + saved.GetError().message);
        return false;
    }
    return true;
}

} // namespace vh
