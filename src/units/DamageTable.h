// Damage multipliers of each armour type against each damage type. The lists outlive scenes in the run's
// RunState; a level's DamageTable component loads them from the database when it is created.
#pragma once

#include "core/KelvoItem.h"
#include "platform/Component.h"

#include <string>
#include <vector>

namespace vh {

struct DAType : KelvoItem {
    std::string desp;
};

struct DamageType : DAType {};

struct ArmorType : DAType {
    // Multiplier against each damage type, by damage-type index.
    std::vector<float> modifiers;
};

// The database asset "DB_Kelvo/DamageTableDB".
class DamageTableDB : public Component {
public:
    std::vector<ArmorType> armorTypeList;
    std::vector<DamageType> damageTypeList;
};

class DamageTable : public Component {
public:
    void Awake() override;

    // 1 for any index outside the lists or a missing entry, and without a world.
    static float GetModifier(int armorID, int dmgID);
};

} // namespace vh
