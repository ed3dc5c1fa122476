#include "units/DamageTable.h"

#include <algorithm>

namespace vh {

float DamageTable::GetModifier(int armorID, int dmgID) {
    armorID = std::max(0, armorID);
    dmgID = std::max(0, dmgID);
    if (armorID >= static_cast<int>(armorTypeList.size()) || dmgID >= static_cast<int>(damageTypeList.size()))
        return 1.0f;
    const std::vector<float>& modifiers = armorTypeList[armorID].modifiers;
    return dmgID < static_cast<int>(modifiers.size()) ? modifiers[dmgID] : 1.0f;
}

} // namespace vh
