// The level's statistics, kept from its start: damage and kills per tower, resources spent, and life lost
// per wave. The level interface starts it; the statistics page reads it at the end.
#pragma once

#include "platform/Event.h"
#include "platform/World.h"

#include <map>
#include <string>
#include <vector>

namespace vh {

class LevelStats final : public WorldSystem {
public:
    struct TowerLine {
        int id = 0;
        std::string name;
        float damage = 0.0f;
        int kills = 0;
    };
    std::vector<TowerLine> towers;
    // One entry per resource: what building, upgrading and buying took (refunds are not subtracted).
    std::vector<int> spent;
    // Wave number (1-based; 0 before the first wave) to life lost during it.
    std::map<int, int> lifeLost;

    static LevelStats& Of(World& world);
    // Clears the figures and starts counting for the level now loading.
    void Begin();
    // The page's lines: towers by damage, then resources, then life per wave.
    std::vector<std::string> Lines() const;

private:
    EventToken attackToken_, resourceToken_, lifeToken_;
};

} // namespace vh
