// The item database assets read once per run by the hub: towers, abilities and perks.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "powers/Ability.h"
#include "powers/Perk.h"
#include "units/UnitTower.h"

#include <vector>

namespace vh {

// "DB_Kelvo/TowerDB": references to every tower template.
class TowerDB : public Component {
public:
    std::vector<Ref<UnitTower>> towerList;
    // The list as the build buttons read it, loaded on its own (empty when the asset is missing).
    static std::vector<UnitTower*> Load();
};

// "DB_Kelvo/AbilityDB".
class AbilityDB : public Component {
public:
    std::vector<Ability> abilityList;
};

// "DB_Kelvo/PerkDB".
class PerkDB : public Component {
public:
    std::vector<Perk> perkList;
};

} // namespace vh
