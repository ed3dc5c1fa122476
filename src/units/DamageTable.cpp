/*
 * Copies the level's armour and damage types into the run's state and looks multipliers up there.
 * Until Awake succeeds, GetModifier works on whatever lists the run already holds, since a failed
 * load logs a warning and leaves them untouched.
 */
#include "units/DamageTable.h"

#include "core/RunState.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"

#include <algorithm>

namespace vh {

void DamageTable::Awake() {
    // The level's table replaces the class-level lists with the database asset's.
    auto db = Resources::Get(world()).Load<DamageTableDB>("DB_Kelvo/DamageTableDB");
    if (db.IsError()) {
        Log::Warning(db.GetError().message, this);
        return;
    }
    RunState& run = RunState::Of(world());
    run.armorTypeList = db.Value()->armorTypeList;
    run.damageTypeList = db.Value()->damageTypeList;
}

float DamageTable::GetModifier(int armorID, int dmgID) {
    const RunState* run = RunState::Current();
    if (!run)
        return 1.0f;
    const std::vector<ArmorType>& armorTypeList = run->armorTypeList;
    const std::vector<DamageType>& damageTypeList = run->damageTypeList;
    // Negative indices are read as 0, so (-1, 2) asks for the first armour type's multiplier
    // against damage type 2.
    armorID = std::max(0, armorID);
    dmgID = std::max(0, dmgID);
    if (armorID >= static_cast<int>(armorTypeList.size()) || dmgID >= static_cast<int>(damageTypeList.size()))
        return 1.0f;
    const std::vector<float>& modifiers = armorTypeList[armorID].modifiers;
    return dmgID < static_cast<int>(modifiers.size()) ? modifiers[dmgID] : 1.0f;
}

} // namespace vh
