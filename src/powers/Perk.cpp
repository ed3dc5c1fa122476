// A perk's gates and its charge; what a purchase does to the level is the perk manager's.
#include "powers/Perk.h"

#include "core/GameControl.h"
#include "core/ResourceManager.h"
#include "powers/PerkManager.h"
#include "powers/PowerHooks.h"
#include "waves/SpawnManager.h"

#include <algorithm>

namespace vh {

std::string Perk::IsAvailable() const {
    if (GameControl::GetLevelID() < minLevel)
        return "Unlocked at level " + std::to_string(minLevel);
    // Waves count from 1 for the player, and the level before its first wave counts as wave 1.
    if (std::max(SpawnManager::GetCurrentWaveID() + 1, 1) < minWave)
        return "Unlocked at Wave " + std::to_string(minWave);
    if (PerkManager::GetPerkPoint() < minPerkPoint)
        return "Insufficient perk point";
    if (!prereq.empty()) {
        // Purchases strike themselves from prereq, so every ID left is an unmet requirement.
        std::string text = "Require: ";
        bool first = true;
        for (int id : prereq) {
            Perk* p = PerkManager::GetPerk(id);
            if (!p)
                continue;
            if (!first)
                text += ", ";
            text += p->name;
            first = false;
        }
        return text;
    }
    return "";
}

std::string Perk::Purchase(bool useRsc) {
    if (purchased)
        return "Purchased";
    if (useRsc) {
        int shortIndex = ResourceManager::HasSufficientResource(cost);
        if (shortIndex != -1) {
            // -99 (an unreadable price, or no resource manager) names no resource but is refused all the same.
            std::vector<Rsc>& rscList = ResourceManager::GetResourceList();
            if (shortIndex < 0 || shortIndex >= static_cast<int>(rscList.size()))
                return "Insufficient Resource";
            return "Insufficient " + rscList[shortIndex].name;
        }
        ResourceManager::SpendResource(cost);
    }
    if (!repeatable)
        purchased = true;
    purchasedCount += 1;
    return "";
}

} // namespace vh
