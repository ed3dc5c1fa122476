// A tower: a unit the player pays for, constructs on a platform, upgrades, sells or loses. Its type decides
// what it does once built.
#pragma once

#include "units/Unit.h"

#include <string>
#include <vector>

namespace vh {

class PlatformTD;

enum class _TowerType { Turret = 0, AOE = 1, Support = 2, Resource = 3, Mine = 4, Block = 5 };
enum class _TargetMode { Hybrid = 0, Air = 1, Ground = 2 };
enum class _Construction { None = 0, Constructing = 1, Deconstructing = 2 };

class UnitTower : public Unit {
public:
    _TowerType type = _TowerType::Turret;
    _TargetMode targetMode = _TargetMode::Hybrid;
    bool disableInBuildManager = false;
    bool canBeSold = true;
    bool disableFPS = false;
    int FPSWeaponID = -1;
    std::vector<Ref<UnitTower>> nextLevelTowerList;
    Ref<UnitTower> prevLevelTower;
    std::vector<int> value;
    bool hideWhenBuilding = false;
    Ref<SceneObject> buildingEffect;
    bool destroyBuildingEffect = true;
    float destroyBuildingDuration = 1.5f;
    Ref<SceneObject> builtEffect;
    bool destroyBuiltEffect = true;
    float destroyBuiltDuration = 1.5f;
    _Construction construction = _Construction::None;
    Ref<PlatformTD> occupiedPlatform;
    // Index of the platform grid node the tower blocks, -1 for none.
    int occupiedNode = -1;
    float buildProgress = 0.0f;
    bool isSampleTower = false;
    Ref<UnitTower> srcTower;
    static inline bool inDragNDropRoutine = false;
    int level = 1;

    void Awake() override;

    void InitTower(int ID);
    void Build(bool isUpgrade = false);
    void UnBuild();
    void Sell();
    std::string Upgrade(int ID = 0);
    std::string UpgradeToNextStat();
    std::string UpgradeToNextTower(int ID = 0);
    int ReadyToBeUpgrade() const;
    std::vector<int> GetCost(int ID = 0) const;
    std::vector<int> GetValue() const;
    void AddValue(const std::vector<int>& list);
    float GetBuildCostMultiplier() const;
    float GetUpgradeCostMultiplier() const;
    float GetBuildProgress() const { return construction == _Construction::None ? 0.0f : buildProgress; }
    bool IsInConstruction() override { return construction != _Construction::None; }

    bool IsSampleTower() const { return isSampleTower; }
    void SetAsSampleTower(UnitTower* tower);
    // Drag-and-drop placement of this preview, following the mouse (pointerID < 0) or that touch.
    void StartDragNDrop(int pointerID);
    static bool InDragNDrop() { return inDragNDropRoutine; }
    static void ExitDragNDrop() { inDragNDropRoutine = false; }

    void SetPlatform(PlatformTD* platform, int node);
    int GetLevel() const { return level; }
    void SetLevel(int lvl) { level = lvl; }
    bool DealDamage() const {
        return type == _TowerType::Turret || type == _TowerType::AOE || type == _TowerType::Mine;
    }
    void ChangeScanAngle(int angle) override;
    void Destroyed(float delay = 0.0f) override;
    void RemoveFromGame();
    std::string GetDespStats() const;

    // The target layers of a turret or area tower by targetMode.
    uint32_t TargetMaskFor() const;

private:
    Routine Building(bool isUpgrade, float duration, bool reverse);
    Routine AOERoutine();
    Routine ResourceRoutine();
    Routine MineRoutine();
    Routine DragNDropRoutine(int pointerID);
    void ShowRenderers(bool shown);
    // Creates an attack from this tower on every unit of `mask` within `radius`, resolves and applies it.
    void HitAllInRange(float radius, uint32_t mask);
};

} // namespace vh
