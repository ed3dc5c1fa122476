// Raise methods and the touch queries of the hub.
#include "core/Kelvo.h"

#include "core/ItemDatabases.h"
#include "core/RunState.h"
#include "fps/FPSWeapon.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "powers/Ability.h"
#include "powers/Perk.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

#include <tuple>

namespace vh {

namespace {

// Reduces an object to its name and instance id, and a null pointer to JSON null. Derived pointers
// such as UnitTower* convert to this overload, which needs their full class definitions.
nlohmann::json Arg(const Object* o) {
    if (!o)
        return nullptr;
    return {{"name", o->GetName()}, {"id", o->GetInstanceID()}};
}

nlohmann::json Arg(const KelvoItem* item) {
    if (!item)
        return nullptr;
    return {{"name", item->name}, {"id", item->ID}};
}

// Plain values convert straight to JSON. Pointers are excluded because the template would be an
// exact match for UnitTower* or Ability* and win over the two overloads above.
template <typename T>
requires(!std::is_pointer_v<T>) nlohmann::json Arg(const T& v) {
    return v;
}

// Tells onRaiseE first and the event's own listeners second, so a raise made from inside one of
// those listeners is logged after the raise that caused it. OnLife(-1) reaches the log as "OnLife"
// with [-1].
template <typename E, typename... A> void Raise(std::string_view method, E& event, const A&... args) {
    if (Kelvo::onRaiseE.SubscriberCount() > 0) {
        // The tuple holds references to the arguments, and RaiseArgs holds only its address. Both
        // end with this block, so a log listener must call Get during the raise and copy whatever
        // it wants to keep.
        const auto pack = std::tie(args...);
        using Pack = decltype(pack);
        const RaiseArgs lazy(
            [](const void* context) {
                return std::apply([](const auto&... a) { return nlohmann::json::array({Arg(a)...}); },
                                  *static_cast<const Pack*>(context));
            },
            &pack);
        Kelvo::onRaiseE.Raise(method, lazy);
    }
    event.Raise(args...);
}

// Searches by finger id, since a touch's index need not equal its id. The pointer refers to the
// input's own touch, so use it at once and do not store it.
const Touch* FindTouch(int pointerID) {
    World* world = World::Current();
    if (!world)
        return nullptr;
    const Input& input = world->input;
    for (int i = 0; i < input.touchCount(); ++i) {
        if (input.GetTouch(i).fingerId == pointerID)
            return &input.GetTouch(i);
    }
    return nullptr;
}

} // namespace

// In each raise method the string repeats the method's own name, which is what onRaiseE listeners
// receive. Renaming a method without its string leaves the log with the old name.
void Kelvo::OnGameMessage(const std::string& msg) {
    Raise("OnGameMessage", onGameMessageE, msg);
}
void Kelvo::OnLife(int valueChanged) {
    Raise("OnLife", onLifeE, valueChanged);
}
void Kelvo::OnFastForward(bool ff) {
    Raise("OnFastForward", onFastForwardE, ff);
}
void Kelvo::OnGameOver(bool playerWon) {
    Raise("OnGameOver", onGameOverE, playerWon);
}
void Kelvo::OnNewWave(int waveID) {
    Raise("OnNewWave", onNewWaveE, waveID);
}
void Kelvo::OnWaveCleared(int waveID) {
    Raise("OnWaveCleared", onWaveClearedE, waveID);
}
void Kelvo::OnEnableSpawn() {
    Raise("OnEnableSpawn", onEnableSpawnE);
}
void Kelvo::OnSpawnTimer(float time) {
    Raise("OnSpawnTimer", onSpawnTimerE, time);
}
// The list is one argument, so it is nested in the logged array: {5, 0} becomes [[5, 0]].
void Kelvo::OnResource(const std::vector<int>& valueChangedList) {
    Raise("OnResource", onResourceE, valueChangedList);
}
void Kelvo::OnDragNDrop(bool flag) {
    Raise("OnDragNDrop", onDragNDropE, flag);
}
void Kelvo::OnNewBuildableTower(UnitTower* tower) {
    Raise("OnNewBuildableTower", onNewBuildableTowerE, tower);
}
void Kelvo::OnUnitDamaged(Unit* unit) {
    Raise("OnUnitDamaged", onUnitDamagedE, unit);
}
// The logged name follows the method, not the event: "OnUnitCreepDestroyed" here, while
// subscribers use onCreepDestroyedE. The creep must still be alive, because Arg reads its name and
// id when a log listener asks.
void Kelvo::OnUnitCreepDestroyed(UnitCreep* unit) {
    Raise("OnUnitCreepDestroyed", onCreepDestroyedE, unit);
}
void Kelvo::OnCreepDestination(UnitCreep* creep) {
    Raise("OnCreepDestination", onCreepDestinationE, creep);
}
void Kelvo::OnTowerConstructing(UnitTower* tower) {
    Raise("OnTowerConstructing", onTowerConstructingE, tower);
}
void Kelvo::OnTowerConstructed(UnitTower* tower) {
    Raise("OnTowerConstructed", onTowerConstructedE, tower);
}
void Kelvo::OnTowerUpgrading(UnitTower* tower) {
    Raise("OnTowerUpgrading", onTowerUpgradingE, tower);
}
void Kelvo::OnTowerUpgraded(UnitTower* tower) {
    Raise("OnTowerUpgraded", onTowerUpgradedE, tower);
}
void Kelvo::OnTowerSold(UnitTower* tower) {
    Raise("OnTowerSold", onTowerSoldE, tower);
}
void Kelvo::OnUnitTowerDestroyed(UnitTower* unit) {
    Raise("OnUnitTowerDestroyed", onTowerDestroyedE, unit);
}
void Kelvo::OnNewAbility(Ability* ability) {
    Raise("OnNewAbility", onNewAbilityE, ability);
}
void Kelvo::OnAbilityActivated(Ability* ability) {
    Raise("OnAbilityActivated", onAbilityActivatedE, ability);
}
void Kelvo::OnAbilityTargetSelectModeE(bool flag) {
    Raise("OnAbilityTargetSelectModeE", onAbilitySelectingTargetE, flag);
}
void Kelvo::OnAbilityReady(Ability* ability) {
    Raise("OnAbilityReady", onAbilityReadyE, ability);
}
void Kelvo::OnEnergyFull() {
    Raise("OnEnergyFull", onEnergyFullE);
}
void Kelvo::OnFPSMode(bool flag) {
    Raise("OnFPSMode", onFPSModeE, flag);
}
void Kelvo::OnFPSShoot() {
    Raise("OnFPSShoot", onFPSShootE);
}
void Kelvo::OnFPSReload(bool flag) {
    Raise("OnFPSReload", onFPSReloadE, flag);
}
void Kelvo::OnFPSSwitchWeapon() {
    Raise("OnFPSSwitchWeapon", onFPSSwitchWeaponE);
}
void Kelvo::OnFPSSwitchCamera() {
    Raise("OnFPSSwitchCamera", onFPSSwitchCameraE);
}
void Kelvo::OnPerkPurchased(Perk* perk) {
    Raise("OnPerkPurchased", onPerkPurchasedE, perk);
}
void Kelvo::OnPerkPoint() {
    Raise("OnPerkPoint", onPerkPointE);
}

// A minimum range of 0 turns the inner cut-off off, so a unit standing exactly at pos is kept.
std::vector<Unit*> Kelvo::GetUnitInRange(Vector3 pos, float range, LayerMask mask) {
    return GetUnitInRange(pos, range, 0.0f, mask);
}

std::vector<Unit*> Kelvo::GetUnitInRange(Vector3 pos, float range, float minRange, LayerMask mask) {
    std::vector<Unit*> result;
    GetUnitInRange(pos, range, minRange, mask, result);
    return result;
}

void Kelvo::GetUnitInRange(Vector3 pos, float range, float minRange, LayerMask mask, std::vector<Unit*>& result) {
    // Cleared before the world check, so a caller's reused buffer never keeps units from its
    // previous scan.
    result.clear();
    World* world = World::Current();
    if (!world)
        return;
    // Queries never nest, so one collider buffer serves them all.
    static std::vector<Collider*> colliders;
    Physics::Get(*world).OverlapSphere(pos, range, mask, colliders);
    for (Collider* collider : colliders) {
        Unit* unit = collider->sceneObject().GetComponent<Unit>();
        if (!unit || unit->destroyed)
            continue;
        // The sphere query accepts a collider that merely touches, so the unit's own position is
        // tested too. With range 5, a unit 5.4 away whose collider reaches in to 4.9 is found by
        // the query but rejected here.
        if (Vector3::Distance(pos, unit->transform().position()) <= range)
            result.push_back(unit);
    }
    if (minRange > 0.0f) {
        // With range 5 and minRange 2, a unit at exactly 2 is dropped and one at exactly 5 is
        // kept.
        std::erase_if(result, [&](Unit* u) { return Vector3::Distance(pos, u->transform().position()) <= minRange; });
    }
}

// Fills the four lists in RunState. Each database loads independently: a failed one logs a
// warning, leaves its list empty and does not stop the others.
void Kelvo::InitDB() {
    World* world = World::Current();
    if (!world)
        return;
    RunState& run = RunState::Of(*world);
    if (run.dbInit)
        return;
    // Set before loading, so a failed database is not tried again by later calls; only after
    // ResetDatabases does InitDB load anew.
    run.dbInit = true;
    Resources& resources = Resources::Get(*world);
    // The stored lists hold the assets' own elements; the assets live as long as the world.
    if (auto db = resources.Load<TowerDB>("DB_Kelvo/TowerDB"); !db.IsError()) {
        for (Ref<UnitTower>& t : db.Value()->towerList) {
            // Unresolved references are skipped, so an index into the stored list may differ from
            // the index in the asset.
            if (UnitTower* tower = t.Get())
                run.towerDBList.push_back(tower);
        }
    } else {
        Log::Warning(db.GetError().message);
    }
    if (auto db = resources.Load<AbilityDB>("DB_Kelvo/AbilityDB"); !db.IsError()) {
        // Iterates by reference because the element's address is stored. Growing or shrinking
        // abilityList afterwards could leave these pointers dangling; the same holds for perkList
        // below.
        for (Ability& a : db.Value()->abilityList)
            run.abilityDBList.push_back(&a);
    } else {
        Log::Warning(db.GetError().message);
    }
    if (auto db = resources.Load<PerkDB>("DB_Kelvo/PerkDB"); !db.IsError()) {
        for (Perk& p : db.Value()->perkList)
            run.perkDBList.push_back(&p);
    } else {
        Log::Warning(db.GetError().message);
    }
    if (auto db = resources.Load<FPSWeaponDB>("DB_Kelvo/FPSWeaponDB"); !db.IsError()) {
        for (Ref<FPSWeapon>& w : db.Value()->weaponList) {
            if (FPSWeapon* weapon = w.Get())
                run.fpsWeaponDBList.push_back(weapon);
        }
    } else {
        Log::Warning(db.GetError().message);
    }
}

// Empties the lists as well as dropping the flag, because InitDB appends: with the flag alone
// reset, every entry would appear twice after the next load.
void Kelvo::ResetDatabases() {
    RunState* run = RunState::Current();
    if (!run)
        return;
    run->towerDBList.clear();
    run->abilityDBList.clear();
    run->perkDBList.clear();
    run->fpsWeaponDBList.clear();
    run->dbInit = false;
}

namespace {

// Takes a pointer to a RunState member so that one body serves all four getters. The vector is
// returned by value, and is empty without a run state.
template <typename T> std::vector<T*> ListOf(std::vector<T*> RunState::*list) {
    RunState* run = RunState::Current();
    return run ? (*run).*list : std::vector<T*>{};
}

// Linear search in stored order, so the first of several entries with the same id wins. Null means
// no run state, no match or databases not loaded yet; the lookup does not call InitDB itself.
template <typename T, typename Match> T* FindIn(std::vector<T*> RunState::*list, Match match) {
    RunState* run = RunState::Current();
    if (!run)
        return nullptr;
    for (T* item : (*run).*list) {
        if (match(*item))
            return item;
    }
    return nullptr;
}

} // namespace

std::vector<UnitTower*> Kelvo::GetTowerDBList() {
    return ListOf(&RunState::towerDBList);
}
std::vector<Ability*> Kelvo::GetAbilityDBList() {
    return ListOf(&RunState::abilityDBList);
}
std::vector<Perk*> Kelvo::GetPerkDBList() {
    return ListOf(&RunState::perkDBList);
}
std::vector<FPSWeapon*> Kelvo::GetFpsWeaponDBList() {
    return ListOf(&RunState::fpsWeaponDBList);
}

// Weapons and towers are matched on prefabID, whereas abilities and perks are matched on their
// record's ID.
FPSWeapon* Kelvo::GetDBFpsWeapon(int prefabID) {
    return FindIn(&RunState::fpsWeaponDBList, [&](const FPSWeapon& w) { return w.prefabID == prefabID; });
}

UnitTower* Kelvo::GetDBTower(int prefabID) {
    return FindIn(&RunState::towerDBList, [&](const UnitTower& t) { return t.prefabID == prefabID; });
}

// Despite the parameter's name this compares the record's ID. A record whose ID was left at the
// default -1 is found by a lookup of -1.
Ability* Kelvo::GetDBAbility(int prefabID) {
    return FindIn(&RunState::abilityDBList, [&](const Ability& a) { return a.ID == prefabID; });
}

Perk* Kelvo::GetDBPerk(int prefabID) {
    return FindIn(&RunState::perkDBList, [&](const Perk& p) { return p.ID == prefabID; });
}

Vector3 Kelvo::GetTouchPosition(int pointerID) {
    const Touch* t = FindTouch(pointerID);
    return t ? Vector3(t->position.x, t->position.y, 0.0f) : Vector3(0.0f, -50.0f, 0.0f);
}

// False also covers a finger with no current touch, so it does not imply that the finger is
// already down.
bool Kelvo::IsTouchStarting(int pointerID) {
    const Touch* t = FindTouch(pointerID);
    return t && t->phase == TouchPhase::Began;
}

bool Kelvo::IsTouchEnding(int pointerID) {
    const Touch* t = FindTouch(pointerID);
    return t && t->phase == TouchPhase::Ended;
}

} // namespace vh
