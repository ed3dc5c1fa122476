/*
 * Collects a level's statistics from events and turns them into text for the statistics page.
 * Begin empties the three containers and subscribes to attacks, resource changes and life changes;
 * from then on the handlers alone update the figures. Lines only reads them, so it can be called
 * at any moment without disturbing the count.
 */
#include "ui/LevelStats.h"

#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "platform/NumberFormat.h"
#include "units/Unit.h"
#include "units/UnitTower.h"
#include "waves/SpawnManager.h"

#include <algorithm>

namespace vh {

LevelStats& LevelStats::Of(World& world) {
    if (LevelStats* s = world.GetSystem<LevelStats>())
        return *s;
    return world.AddSystem<LevelStats>();
}

void LevelStats::Begin() {
    towers.clear();
    spent.clear();
    lifeLost.clear();
    attackToken_ = Unit::onAttackAppliedE.Subscribe([this](Unit*, const AttackInstance& att, bool killed) {
        Unit* src = att.srcUnit.Get();
        auto* tower = dynamic_cast<UnitTower*>(src);
        if (!tower)
            return;
        // Rows are keyed by instance ID and hold their own copy of the name, so a row needs
        // nothing from its tower after the hit.
        const int id = tower->sceneObject().GetInstanceID();
        auto it = std::find_if(towers.begin(), towers.end(), [id](const TowerLine& t) { return t.id == id; });
        if (it == towers.end()) {
            towers.push_back({id, tower->unitName, 0.0f, 0});
            it = towers.end() - 1;
        }
        // Damage to hit points and to shields counts alike: 30 and 12 add 42.
        it->damage += att.damageHP + att.damageShield;
        it->kills += killed ? 1 : 0;
    });
    resourceToken_ = Kelvo::onResourceE.Subscribe([this](const std::vector<int>& changes) {
        // The list grows to the longest change seen and keeps earlier totals; changes of {-50, 20}
        // add 50 and 0.
        if (spent.size() < changes.size())
            spent.resize(changes.size(), 0);
        for (size_t i = 0; i < changes.size(); ++i)
            spent[i] += changes[i] < 0 ? -changes[i] : 0;
    });
    lifeToken_ = Kelvo::onLifeE.Subscribe([this](int change) {
        if (change >= 0)
            return;
        // After the last wave the spawner's counter runs one past the list; losses then belong to the last.
        int wave = SpawnManager::GetCurrentWaveID() + 1;
        // With 10 waves and a counter of 10, the number 11 becomes 10. A total of zero leaves the
        // number unclamped.
        if (const int total = SpawnManager::GetTotalWaveCount(); total > 0)
            wave = std::min(wave, total);
        // The change is negative here, so subtracting it adds: -3 raises the wave's loss by 3.
        lifeLost[wave] -= change;
    });
}

std::vector<std::string> LevelStats::Lines() const {
    std::vector<std::string> lines;
    std::vector<TowerLine> sorted = towers;
    // Sorting a copy keeps the recorded order intact, and the stable sort leaves towers with equal
    // damage in order of their first hit.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TowerLine& a, const TowerLine& b) { return a.damage > b.damage; });
    lines.push_back("Towers (damage, kills)");
    if (sorted.empty())
        lines.push_back("  no tower hit anything");
    for (const TowerLine& t : sorted)
        lines.push_back("  " + t.name + ": " + FormatFixed(t.damage, 0) + " damage, " + std::to_string(t.kills) +
                        (t.kills == 1 ? " kill" : " kills"));
    std::string rsc = "Resources spent:";
    const std::vector<Rsc>& list = ResourceManager::GetResourceList();
    // An amount beyond the end of the resource list is printed without a name.
    for (size_t i = 0; i < spent.size(); ++i)
        rsc += (i ? ", " : " ") + std::to_string(spent[i]) + (i < list.size() ? " " + list[i].name : "");
    if (spent.empty())
        rsc += " none";
    lines.push_back(rsc);
    std::string life = "Life lost:";
    if (lifeLost.empty())
        life += " none";
    for (auto [wave, lost] : lifeLost)
        life += (wave == lifeLost.begin()->first ? " " : ", ") + std::string("wave ") + std::to_string(wave) + ": " +
                std::to_string(lost);
    lines.push_back(life);
    return lines;
}

} // namespace vh
