// State that outlives a scene but belongs to one run: the hub's item databases, the resources carried from
// a won level, the damage table and the spawn count. It hangs on the world, so a new world starts from
// nothing and no test or runner has to clear it by hand.
#pragma once

#include "platform/World.h"
#include "units/DamageTable.h"

#include <vector>

namespace vh {

class UnitTower;
struct Ability;
struct Perk;
class FPSWeapon;

class RunState : public WorldSystem {
public:
    // The hub's databases: pointers into the run's database assets, which live as long as the world.
    std::vector<UnitTower*> towerDBList;
    std::vector<Ability*> abilityDBList;
    std::vector<Perk*> perkDBList;
    std::vector<FPSWeapon*> fpsWeaponDBList;
    bool dbInit = false;

    // The values a won level ended with, and the current level's starting values (a restart goes back to
    // them).
    std::vector<int> lastLevelValueList;
    std::vector<int> initialValueList;

    // Armour and damage types of the last level that loaded a damage table.
    std::vector<ArmorType> armorTypeList;
    std::vector<DamageType> damageTypeList;

    // Creeps spawned by any spawner in this run, sub-wave creeps and released ones alike.
    int creepsSpawnedCounter = 0;

    // The world's run state, made on first use.
    static RunState& Of(World& world);
    // The current world's; null when there is no world.
    static RunState* Current();
};

} // namespace vh
