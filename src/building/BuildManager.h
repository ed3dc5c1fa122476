// Placing towers on platforms: the level's buildable towers, the build-tile check under a screen point,
// paying for and constructing a tower, previews, drag and drop, and towers the level author placed.
#pragma once

#include "core/LevelManager.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Vector3.h"
#include "platform/physics/LayerMask.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vh {

class PlatformTD;
class UnitTower;

enum class _BuildMode { PointNBuild = 0, DragNDrop = 1 };
enum class _TileStatus { NoPlatform = 0, Available = 1, Unavailable = 2, Blocked = 3, NotInBuildPhase = 4 };

struct BuildInfo {
    _TileStatus status = _TileStatus::Available;
    Vector3 position;
    PlatformTD* platform = nullptr;
    // A tower on the tile would cut a route across its walkable platform (only a mine may go there).
    bool blocksRoute = false;
    // Indices into the build manager's towerList.
    std::vector<int> availableTowerIDList;
};

class BuildManager : public LevelManager {
public:
    _BuildMode buildMode = _BuildMode::PointNBuild;
    float gridSize = 1.5f;
    bool disableBuildWhenInPlay = false;
    bool autoAdjustTextureToGrid = true;
    std::vector<Ref<PlatformTD>> buildPlatforms;
    std::vector<int> unavailableTowerIDList;
    std::vector<int> availableTowerIDList;
    std::vector<Ref<UnitTower>> towerList;
    int towerCount = 0;
    static inline BuildManager* instance = nullptr;
    LayerMask maskPlatform;
    LayerMask maskAll;
    LayerMask maskIndicator;
    std::vector<Ref<UnitTower>> sampleTowerList;
    int currentSampleID = -1;
    // Raised after the player placed a tower, before the platform's routes change.
    static inline Event<> OnbuildTower;
    // How many creeps are alive; the spawn manager answers this once it is wired in. Without it the live
    // creeps of the scene are counted.

    InitOrder GetInitOrder() const override { return InitOrder::Build; }
    void Init() override;
    // The controller's first frame: previews, then every author-placed tower.
    void OnLevelStart() override;
    void OnDestroy() override;

    static bool UseDragNDrop();
    static float GetGridSize();
    static int GetTowerCount();
    static BuildManager* GetInstance() { return instance; }
    static std::vector<UnitTower*> GetTowerList();
    static int GetTowerListCount();

    // `towerID` is a tower type number (prefabID) or -1 for any tower.
    static BuildInfo CheckBuildPoint(Vector3 pointer, int towerID = -1);
    static Vector3 GetTilePos(const PlatformTD& platform, Vector3 hitPos);
    static void SetTileIndicator(Vector3 cursor);
    // "" on success, else the message for the player.
    static std::string BuildTower(int ID, const std::optional<BuildInfo>& bInfo, int pointerID = -1);
    static std::string BuildTower(UnitTower* tower, const std::optional<BuildInfo>& bInfo);
    static std::string StartDragNDrop(int ID, int pointerID = -1);
    static bool InDragNDrop();
    static void ShowSampleTower(int ID, const std::optional<BuildInfo>& buildInfo);
    static void ClearSampleTower();
    static UnitTower* GetSampleTower(int ID);
    static UnitTower* GetSampleTower(const UnitTower* tower);
    static void PreBuildTower(UnitTower* tower);
    static void AddNewTower(UnitTower* newTower);

    // The tower placed by the last successful build, for the runner and tests.
    static UnitTower* LastBuiltTower();

    BuildInfo _CheckBuildPoint(Vector3 pointer, int towerID);
    std::string _BuildTower(UnitTower* tower, const std::optional<BuildInfo>& bInfo);

private:
    void InitSampleTowers();
    UnitTower* MakeSampleTower(UnitTower* tower);
    bool IsBuildPlatform(const PlatformTD* platform) const;
    int ActiveCreepCount() const;
    int TowerIndex(int prefabID) const;

    bool samplesMade_ = false;
    Ref<UnitTower> lastBuilt_;
};

} // namespace vh
