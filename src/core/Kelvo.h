// The level's event hub and shared queries: every in-level part announces its changes here and listeners
// subscribe while they are enabled, so no part holds another for notification. Also the fixed layer
// numbers, the unit range query, touch lookups by finger id and the item databases.
#pragma once

#include "platform/Event.h"
#include "platform/Vector3.h"
#include "platform/physics/LayerMask.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class Unit;
class UnitCreep;
class UnitTower;
struct Ability;
struct Perk;
class FPSWeapon;

// The arguments of a hub raise, built as JSON the first time a listener asks for them: most listeners only
// look at the method, and a hit raises an event every time.
class RaiseArgs {
public:
    using Build = nlohmann::json (*)(const void* context);
    RaiseArgs(Build build, const void* context) : build_(build), context_(context) {}
    RaiseArgs(const RaiseArgs&) = delete;
    RaiseArgs& operator=(const RaiseArgs&) = delete;
    const nlohmann::json& Get() const {
        if (!built_) {
            json_ = build_(context_);
            built_ = true;
        }
        return json_;
    }

private:
    Build build_;
    const void* context_;
    mutable nlohmann::json json_;
    mutable bool built_ = false;
};

class Kelvo {
public:
    using GameMessageHandler = Event<const std::string&>;
    using LifeHandler = Event<int>;
    using FastForwardHandler = Event<bool>;
    using GameOverHandler = Event<bool>;
    using NewWaveHandler = Event<int>;
    using WaveClearedHandler = Event<int>;
    using EnableSpawnHandler = Event<>;
    using SpawnTimerHandler = Event<float>;
    using ResourceHandler = Event<const std::vector<int>&>;
    using DragNDropHandler = Event<bool>;
    using NewBuildableTowerHandler = Event<UnitTower*>;
    using UnitDamagedHandler = Event<Unit*>;
    using CreepDestroyedHandler = Event<UnitCreep*>;
    using CreepDestinationHandler = Event<UnitCreep*>;
    using TowerConstructingHandler = Event<UnitTower*>;
    using TowerConstructedHandler = Event<UnitTower*>;
    using TowerUpgradingHandler = Event<UnitTower*>;
    using TowerUpgradedHandler = Event<UnitTower*>;
    using TowerSoldHandler = Event<UnitTower*>;
    using TowerDestroyedHandler = Event<UnitTower*>;
    using NewAbilityHandler = Event<Ability*>;
    using AbilityActivatedHandler = Event<Ability*>;
    using AbilityTargetSelectModeHandler = Event<bool>;
    using AbilityReadyHandler = Event<Ability*>;
    using EnergyFullHandler = Event<>;
    using FPSModeHandler = Event<bool>;
    using FPSShootHandler = Event<>;
    using FPSReloadHandler = Event<bool>;
    using FPSSwitchWeaponHandler = Event<>;
    using OnFPSSwitchCamHandler = Event<>;
    using PerkPurchasedHandler = Event<Perk*>;
    using PerkPointHandler = Event<>;

    // One multicast event per kind of change, in declaration order.
    static inline GameMessageHandler onGameMessageE;
    static inline LifeHandler onLifeE;
    static inline FastForwardHandler onFastForwardE;
    static inline GameOverHandler onGameOverE;
    static inline NewWaveHandler onNewWaveE;
    static inline WaveClearedHandler onWaveClearedE;
    static inline EnableSpawnHandler onEnableSpawnE;
    static inline SpawnTimerHandler onSpawnTimerE;
    static inline ResourceHandler onResourceE;
    static inline DragNDropHandler onDragNDropE;
    static inline NewBuildableTowerHandler onNewBuildableTowerE;
    static inline UnitDamagedHandler onUnitDamagedE;
    static inline CreepDestroyedHandler onCreepDestroyedE;
    static inline CreepDestinationHandler onCreepDestinationE;
    static inline TowerConstructingHandler onTowerConstructingE;
    static inline TowerConstructedHandler onTowerConstructedE;
    static inline TowerUpgradingHandler onTowerUpgradingE;
    static inline TowerUpgradedHandler onTowerUpgradedE;
    static inline TowerSoldHandler onTowerSoldE;
    static inline TowerDestroyedHandler onTowerDestroyedE;
    static inline NewAbilityHandler onNewAbilityE;
    static inline AbilityActivatedHandler onAbilityActivatedE;
    static inline AbilityTargetSelectModeHandler onAbilitySelectingTargetE;
    static inline AbilityReadyHandler onAbilityReadyE;
    static inline EnergyFullHandler onEnergyFullE;
    static inline FPSModeHandler onFPSModeE;
    static inline FPSShootHandler onFPSShootE;
    static inline FPSReloadHandler onFPSReloadE;
    static inline FPSSwitchWeaponHandler onFPSSwitchWeaponE;
    static inline OnFPSSwitchCamHandler onFPSSwitchCameraE;
    static inline PerkPurchasedHandler onPerkPurchasedE;
    static inline PerkPointHandler onPerkPointE;

    // Every raise, with the raise method's name and its arguments as JSON (a unit as its name and instance
    // id), for replay logs. Nothing is built unless someone listens and asks for the arguments.
    static inline Event<std::string_view, const RaiseArgs&> onRaiseE;

    static void OnGameMessage(const std::string& msg);
    static void OnLife(int valueChanged);
    static void OnFastForward(bool ff);
    static void OnGameOver(bool playerWon);
    static void OnNewWave(int waveID);
    static void OnWaveCleared(int waveID);
    static void OnEnableSpawn();
    static void OnSpawnTimer(float time);
    static void OnResource(const std::vector<int>& valueChangedList);
    static void OnDragNDrop(bool flag);
    static void OnNewBuildableTower(UnitTower* tower);
    static void OnUnitDamaged(Unit* unit);
    static void OnUnitCreepDestroyed(UnitCreep* unit);
    static void OnCreepDestination(UnitCreep* creep);
    static void OnTowerConstructing(UnitTower* tower);
    static void OnTowerConstructed(UnitTower* tower);
    static void OnTowerUpgrading(UnitTower* tower);
    static void OnTowerUpgraded(UnitTower* tower);
    static void OnTowerSold(UnitTower* tower);
    static void OnUnitTowerDestroyed(UnitTower* unit);
    static void OnNewAbility(Ability* ability);
    static void OnAbilityActivated(Ability* ability);
    static void OnAbilityTargetSelectModeE(bool flag);
    static void OnAbilityReady(Ability* ability);
    static void OnEnergyFull();
    static void OnFPSMode(bool flag);
    static void OnFPSShoot();
    static void OnFPSReload(bool flag);
    static void OnFPSSwitchWeapon();
    static void OnFPSSwitchCamera();
    static void OnPerkPurchased(Perk* perk);
    static void OnPerkPoint();

    static int GetLayerUI() { return 5; }
    static int GetLayerTerrain() { return 26; }
    static int GetLayerPlatform() { return 27; }
    static int GetLayerShootObject() { return 28; }
    static int GetLayerTower() { return 29; }
    static int GetLayerCreepF() { return 30; }
    static int GetLayerCreep() { return 31; }

    // The living units whose collider touches the sphere and whose own position is within `range` (inclusive),
    // in the collision query's order, one entry per collider; with minRange > 0, units at or inside minRange
    // are dropped.
    static std::vector<Unit*> GetUnitInRange(Vector3 pos, float range, LayerMask mask);
    static std::vector<Unit*> GetUnitInRange(Vector3 pos, float range, float minRange, LayerMask mask);
    // The same into `out` (cleared first): scans run ten times a second per unit and keep their buffer.
    static void GetUnitInRange(Vector3 pos, float range, float minRange, LayerMask mask, std::vector<Unit*>& out);

    // Loads the item databases, once per run; later levels reuse them. The lists live in the current world's
    // RunState; without a world every list is empty.
    static void InitDB();
    // Shallow copies: the caller may reorder or shorten them; the elements are shared.
    static std::vector<UnitTower*> GetTowerDBList();
    static std::vector<Ability*> GetAbilityDBList();
    static std::vector<Perk*> GetPerkDBList();
    static std::vector<FPSWeapon*> GetFpsWeaponDBList();
    static UnitTower* GetDBTower(int prefabID);
    static Ability* GetDBAbility(int prefabID);
    static Perk* GetDBPerk(int prefabID);
    static FPSWeapon* GetDBFpsWeapon(int prefabID);
    // Forgets the loaded databases, so the next InitDB loads them again.
    static void ResetDatabases();

    // Screen position of the touch with that finger id as (x, y, 0); (0, -50, 0), below the screen, when no
    // current touch has it.
    static Vector3 GetTouchPosition(int pointerID);
    static bool IsTouchStarting(int pointerID);
    // A lifted finger only; a cancelled touch does not count.
    static bool IsTouchEnding(int pointerID);
};

} // namespace vh
