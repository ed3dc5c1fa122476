/*
 * Asks Resources for the tower database at each call and returns the towers its references resolve
 * to, skipping null ones; without a current world or a loadable asset the list is empty.
 */
#include "core/ItemDatabases.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"

namespace vh {

std::vector<UnitTower*> TowerDB::Load() {
    std::vector<UnitTower*> list;
    World* world = World::Current();
    if (!world)
        return list;
    auto db = Resources::Get(*world).Load<TowerDB>("DB_Kelvo/TowerDB");
    if (db.IsError()) {
        Log::Warning(db.GetError().message);
        return list;
    }
    for (Ref<UnitTower>& t : db.Value()->towerList) {
        if (UnitTower* tower = t.Get())
            list.push_back(tower);
    }
    return list;
}

} // namespace vh
