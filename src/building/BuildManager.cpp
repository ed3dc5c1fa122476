/*
 * Turns a screen point into a build tile, decides which towers may stand there, and charges for
 * and places the chosen one. Init gathers the buildable towers and the platforms, then
 * OnLevelStart makes one hidden sample per tower and adopts the towers already in the scene. In
 * point-and-build mode a BuildInfo from CheckBuildPoint is handed to BuildTower; in drag mode
 * BuildTower only starts dragging the sample. The static functions work through the single
 * instance and return a harmless result when there is none. Tower IDs come in two kinds: a
 * prefabID names a tower type, while an index is a position shared by towerList and
 * sampleTowerList.
 */
#include "building/BuildManager.h"

#include "building/PlatformTD.h"
#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "platform/Log.h"
#include "platform/Mathf.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "powers/PerkManager.h"
#include "ui/IndicatorControl.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"
#include "waves/SpawnManager.h"
#include "waves/WalkablePlatform.h"

#include <algorithm>

namespace vh {

namespace {
LayerMask Layer(int layer) {
    return LayerMask::Layer(layer);
}
bool Contains(const std::vector<int>& list, int v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}
} // namespace

// Must run before the static functions are of use, since they read `instance`; it is set first
// because GetTowerList is called further down. The lower limit on gridSize keeps GetTilePos from
// dividing by zero.
void BuildManager::Init() {
    instance = this;
    gridSize = std::max(0.25f, gridSize);
    availableTowerIDList.clear();
    towerList.clear();
    for (UnitTower* tower : Kelvo::GetTowerDBList()) {
        if (!tower || tower->disableInBuildManager || Contains(unavailableTowerIDList, tower->prefabID))
            continue;
        towerList.emplace_back(tower);
        availableTowerIDList.push_back(tower->prefabID);
    }
    for (UnitTower* tower : PerkManager::GetUnlockedTowerList())
        if (tower)
            towerList.emplace_back(tower);

    // Taken after both loops, so the platforms also receive the towers unlocked by perks.
    const std::vector<UnitTower*> list = GetTowerList();
    buildPlatforms.clear();
    for (PlatformTD* platform : world().FindObjectsOfType<PlatformTD>()) {
        buildPlatforms.emplace_back(platform);
        platform->Init(gridSize, autoAdjustTextureToGrid, list);
    }
    // maskPlatform picks what a pointer ray may hit. The other two are used inverted, as the
    // layers an overlap test ignores: maskAll ignores only ground and platforms, so a standing
    // tower occupies its tile, while maskIndicator also ignores towers, creeps and shots.
    maskPlatform = Layer(Kelvo::GetLayerPlatform());
    maskAll = maskPlatform | Layer(Kelvo::GetLayerTerrain());
    maskIndicator = Layer(Kelvo::GetLayerTerrain()) | maskPlatform | Layer(Kelvo::GetLayerTower()) |
                    Layer(Kelvo::GetLayerCreep()) | Layer(Kelvo::GetLayerCreepF()) |
                    Layer(Kelvo::GetLayerShootObject());
}

// Samples come first, so they exist before any tower is adopted. Samples and towers that already
// carry an instanceID of zero or more are passed over.
void BuildManager::OnLevelStart() {
    InitSampleTowers();
    for (UnitTower* tower : world().FindObjectsOfType<UnitTower>()) {
        if (tower->isSampleTower || tower->instanceID >= 0)
            continue;
        PreBuildTower(tower);
    }
}

void BuildManager::OnDestroy() {
    // Cleared only if it still points here, so a manager that has since taken over stays
    // registered. The drag flag is static and would otherwise outlive this object.
    if (instance == this)
        instance = nullptr;
    UnitTower::inDragNDropRoutine = false;
}

// Makes the copy used for previews, dragging and price lookups. It is created far above the level
// and loses its colliders, so that a shown sample does not block the tile it previews or catch
// pointer rays.
UnitTower* BuildManager::MakeSampleTower(UnitTower* tower) {
    UnitTower* sample = Instantiate(*tower, Vector3{0.0f, 99999.0f, 0.0f}, Quaternion::identity(), &transform());
    if (!sample)
        return nullptr;
    for (Collider* c : sample->sceneObject().GetComponentsInChildren<Collider>(true))
        world().Destroy(c);
    sample->sceneObject().SetActive(false);
    sample->SetAsSampleTower(tower);
    return sample;
}

// Runs once. An empty slot is kept for a null tower or a failed copy, so that index i means the
// same tower in towerList and sampleTowerList.
void BuildManager::InitSampleTowers() {
    if (samplesMade_)
        return;
    samplesMade_ = true;
    sampleTowerList.clear();
    for (const Ref<UnitTower>& t : towerList)
        sampleTowerList.emplace_back(t ? MakeSampleTower(t.Get()) : nullptr);
}

bool BuildManager::UseDragNDrop() {
    return instance && instance->buildMode == _BuildMode::DragNDrop;
}
float BuildManager::GetGridSize() {
    return instance ? instance->gridSize : 1.5f;
}
int BuildManager::GetTowerCount() {
    return instance ? instance->towerCount : 0;
}
// Null entries are kept, so positions in the result match towerList indices; callers must check
// each pointer.
std::vector<UnitTower*> BuildManager::GetTowerList() {
    std::vector<UnitTower*> out;
    if (instance)
        for (const Ref<UnitTower>& t : instance->towerList)
            out.push_back(t.Get());
    return out;
}
int BuildManager::GetTowerListCount() {
    return instance ? static_cast<int>(instance->towerList.size()) : 0;
}

// Translates a prefabID into its towerList index, or -1 when no listed tower has it.
int BuildManager::TowerIndex(int prefabID) const {
    for (size_t i = 0; i < towerList.size(); ++i)
        if (towerList[i] && towerList[i]->prefabID == prefabID)
            return static_cast<int>(i);
    return -1;
}

// Accepts only platforms collected by Init; null gives false.
bool BuildManager::IsBuildPlatform(const PlatformTD* platform) const {
    return platform && std::any_of(buildPlatforms.begin(), buildPlatforms.end(),
                                   [&](const Ref<PlatformTD>& p) { return p.Get() == platform; });
}

int BuildManager::ActiveCreepCount() const {
    return SpawnManager::GetActiveUnitCount();
}

Vector3 BuildManager::GetTilePos(const PlatformTD& platform, Vector3 hitPos) {
    const float g = GetGridSize();
    const Transform& t = platform.transform();
    const Quaternion rot = t.rotation();
    const Vector3 d = Quaternion::Inverse(rot) * (hitPos - t.position());
    const float ox = static_cast<int>(platform.size.x) % 2 == 0 ? g * 0.5f : 0.0f;
    const float oz = static_cast<int>(platform.size.y) % 2 == 0 ? g * 0.5f : 0.0f;
    const float i = Mathf::Round((d.x + ox) / g);
    const float k = Mathf::Round((d.z + oz) / g);
    return t.position() + rot * Vector3{i * g - ox, 0.0f, k * g - oz};
}

BuildInfo BuildManager::CheckBuildPoint(Vector3 pointer, int towerID) {
    // A fresh BuildInfo says Available, so the status has to be overwritten here.
    if (!instance) {
        BuildInfo info;
        info.status = _TileStatus::NoPlatform;
        return info;
    }
    return instance->_CheckBuildPoint(pointer, towerID);
}

// The status starts as Available and each test can only lower it, until the mine exception near
// the end raises Blocked again. Later tests run only while it is still Available.
BuildInfo BuildManager::_CheckBuildPoint(Vector3 pointer, int towerID) {
    BuildInfo info;
    if (disableBuildWhenInPlay && ActiveCreepCount() > 0) {
        info.status = _TileStatus::NotInBuildPhase;
        return info;
    }
    World& w = world();
    Camera* cam = Camera::main(w);
    RaycastHit hit;
    PlatformTD* platform = nullptr;
    // With no main camera or no hit, platform stays null and the result is NoPlatform.
    if (cam && Physics::Get(w).Raycast(cam->ScreenPointToRay(pointer), hit, Physics::kInfinity, maskPlatform))
        platform = hit.collider->sceneObject().GetComponent<PlatformTD>();
    if (!IsBuildPlatform(platform)) {
        info.status = _TileStatus::NoPlatform;
    } else {
        // Filled in before the availability test, so that an Unavailable tile still has a place
        // for its indicator.
        info.position = GetTilePos(*platform, hit.point);
        info.platform = platform;
        if (towerID >= 0 && !Contains(platform->availableTowerIDList, towerID))
            info.status = _TileStatus::Unavailable;
    }
    if (info.status == _TileStatus::Available) {
        // The radius is 90% of half a tile (0.675 for a grid of 1.5, against 0.75), so something
        // that merely reaches the tile's edge does not count. An occupied tile is reported as
        // NoPlatform.
        if (Physics::Get(w).CheckSphere(info.position, gridSize * 0.5f * 0.9f, ~maskAll)) {
            info.status = _TileStatus::NoPlatform;
        } else {
            if (platform->IsWalkable() && platform->CheckForBlock(info.position)) {
                info.status = _TileStatus::Blocked;
                info.blocksRoute = true;
            }
            // The platform lists prefabIDs but BuildInfo carries towerList indices. Types missing
            // from towerList are dropped, which makes the unchecked indexing below valid.
            for (int id : platform->availableTowerIDList) {
                const int index = TowerIndex(id);
                if (index >= 0)
                    info.availableTowerIDList.push_back(index);
            }
        }
    }
    // Mines never block a route.
    if (info.status == _TileStatus::Blocked) {
        // For a named tower the block is lifted only if that tower is a mine; blocksRoute stays
        // true either way.
        if (towerID >= 0) {
            const int index = TowerIndex(towerID);
            if (index >= 0 && towerList[index]->type == _TowerType::Mine)
                info.status = _TileStatus::Available;
        } else {
            // For any tower, the list is cut down to mines and the tile opens if one remains.
            // _BuildTower later refuses whatever is not in that list.
            std::erase_if(info.availableTowerIDList,
                          [&](int index) { return towerList[index]->type != _TowerType::Mine; });
            if (!info.availableTowerIDList.empty())
                info.status = _TileStatus::Available;
        }
    }
    // A tile of a pad that takes no tower shows too, with its cross, as it does while dragging a tower.
    if (buildMode == _BuildMode::PointNBuild) {
        if (info.platform && (info.status == _TileStatus::Available || info.status == _TileStatus::Blocked ||
                              info.status == _TileStatus::Unavailable))
            IndicatorControl::SetBuildTileIndicator(info);
        else
            IndicatorControl::ClearBuildTileIndicator();
    }
    return info;
}

// Moves the hover cursor to the tile under the pointer. Tiles holding towers or creeps still show
// it, because maskIndicator leaves those layers out of the overlap test; every other outcome falls
// through to clearing the cursor.
void BuildManager::SetTileIndicator(Vector3 cursor) {
    if (!instance)
        return;
    BuildManager& m = *instance;
    World& w = m.world();
    Camera* cam = Camera::main(w);
    RaycastHit hit;
    if (cam && Physics::Get(w).Raycast(cam->ScreenPointToRay(cursor), hit, Physics::kInfinity, m.maskPlatform)) {
        PlatformTD* platform = hit.collider->sceneObject().GetComponent<PlatformTD>();
        if (m.IsBuildPlatform(platform)) {
            const Vector3 pos = GetTilePos(*platform, hit.point);
            if (!Physics::Get(w).CheckSphere(pos, m.gridSize * 0.5f * 0.9f, ~m.maskIndicator)) {
                IndicatorControl::SetIndicatorCursor(pos, platform->transform().rotation());
                return;
            }
        }
    }
    IndicatorControl::ClearIndicatorCursor();
}

// `ID` is a towerList index, not a prefabID. In drag mode bInfo is ignored and "" means that the
// drag began, not that a tower stands.
std::string BuildManager::BuildTower(int ID, const std::optional<BuildInfo>& bInfo, int pointerID) {
    if (!instance || ID < 0 || ID >= static_cast<int>(instance->towerList.size()))
        return "Invalid build position";
    if (instance->buildMode == _BuildMode::DragNDrop)
        return StartDragNDrop(ID, pointerID);
    ClearSampleTower();
    return instance->_BuildTower(instance->towerList[ID].Get(), bInfo);
}

// Builds at once whatever the build mode, without starting a drag or hiding the preview.
std::string BuildManager::BuildTower(UnitTower* tower, const std::optional<BuildInfo>& bInfo) {
    return instance ? instance->_BuildTower(tower, bInfo) : "Invalid build position";
}

// All refusals that depend on the tile, the tower or the player's resources come before the
// spending, so they cost nothing.
std::string BuildManager::_BuildTower(UnitTower* tower, const std::optional<BuildInfo>& bInfo) {
    if (!bInfo)
        return buildMode == _BuildMode::DragNDrop ? "Invalid build position" : "Select a Build Point First";
    if (bInfo->status != _TileStatus::Available || !tower)
        return "Invalid build position";
    // A tile can be open to some towers only (a mine may go where a wall would cut the last route).
    if (const int index = TowerIndex(tower->prefabID);
        index >= 0 && !bInfo->availableTowerIDList.empty() &&
        std::find(bInfo->availableTowerIDList.begin(), bInfo->availableTowerIDList.end(), index) ==
            bInfo->availableTowerIDList.end())
        return "Invalid build position";
    if (tower->type == _TowerType::Resource && !GameControl::IsGameStarted())
        return "Cant Build Tower before spawn start";
    // The price is read from the sample, not from the template.
    UnitTower* sample = GetSampleTower(tower);
    const std::vector<int> cost = sample ? sample->GetCost(0) : std::vector<int>{};
    // Anything but -1 is a price that cannot be paid, an unreadable one (-99) included.
    if (ResourceManager::HasSufficientResource(cost) != -1)
        return "Insufficient Resource";
    ResourceManager::SpendResource(cost);

    const Quaternion rot = bInfo->platform ? bInfo->platform->transform().rotation() : Quaternion::identity();
    UnitTower* built = Instantiate(*tower, bInfo->position, rot);
    if (!built)
        return "Invalid build position";
    // Templates may be kept inactive; the placed copy plays.
    built->sceneObject().SetActive(true);
    // Raised before use, so the first tower is number 1. Pre-placed towers draw from the same
    // counter, which keeps the numbers distinct.
    towerCount += 1;
    built->InitTower(towerCount);
    built->Build(false);
    // Stored before the event, so its listeners can already ask LastBuiltTower for the new tower.
    lastBuilt_ = built;
    OnbuildTower.Raise();
    // Creeps on walkable platforms re-route once more after a build.
    WalkablePlatform::onBuildTowerE.Raise();
    if (bInfo->platform)
        bInfo->platform->BuildTower(bInfo->position, built);
    IndicatorControl::ClearBuildTileIndicator();
    return "";
}

// Starts dragging the sample itself; nothing is spent here. The price is only compared with what
// the player has.
std::string BuildManager::StartDragNDrop(int ID, int pointerID) {
    UnitTower* sample = GetSampleTower(ID);
    if (!instance || !sample)
        return "Invalid build position";
    if (sample->type == _TowerType::Resource && !GameControl::IsGameStarted())
        return "Cant Build Tower before spawn start";
    // The drag phase is switched on ahead of the price check, so a refusal has to switch it off
    // again.
    IndicatorControl::SetDragNDropPhase(true);
    const int lacking = ResourceManager::HasSufficientResource(sample->GetCost(0));
    if (lacking != -1) {
        IndicatorControl::SetDragNDropPhase(false);
        // -99 (an unreadable price) is no resource index.
        return lacking >= 0 ? "Insufficient Resource   " + std::to_string(lacking) : "Insufficient Resource";
    }
    // Moved far away before it is activated, so that it does not appear at the place of its last
    // preview.
    sample->transform().SetPosition({9999.0f, 9999.0f, 9999.0f});
    sample->sceneObject().SetActive(true);
    sample->StartDragNDrop(pointerID);
    return "";
}

bool BuildManager::InDragNDrop() {
    return UseDragNDrop() && UnitTower::inDragNDropRoutine;
}

// Shows the sample on a tile and selects it. A repeated call with the same ID does nothing, even
// for another tile, until ClearSampleTower resets currentSampleID.
void BuildManager::ShowSampleTower(int ID, const std::optional<BuildInfo>& buildInfo) {
    if (!instance || !buildInfo || ID == instance->currentSampleID)
        return;
    ClearSampleTower();
    UnitTower* sample = GetSampleTower(ID);
    if (!sample)
        return;
    instance->currentSampleID = ID;
    const Quaternion rot = buildInfo->platform ? buildInfo->platform->transform().rotation() : Quaternion::identity();
    sample->transform().SetPositionAndRotation(buildInfo->position, rot);
    GameControl::SelectTower(sample);
    sample->sceneObject().SetActive(true);
}

// Hides the current preview; going back to -1 lets the same ID be shown again.
void BuildManager::ClearSampleTower() {
    if (!instance || instance->currentSampleID < 0)
        return;
    if (UnitTower* sample = GetSampleTower(instance->currentSampleID))
        sample->sceneObject().SetActive(false);
    instance->currentSampleID = -1;
}

UnitTower* BuildManager::GetSampleTower(int ID) {
    if (!instance || ID < 0 || ID >= static_cast<int>(instance->sampleTowerList.size()))
        return nullptr;
    return instance->sampleTowerList[ID].Get();
}

// Matches by prefabID instead of by pointer, so any tower object of the same type finds the
// sample.
UnitTower* BuildManager::GetSampleTower(const UnitTower* tower) {
    if (!instance || !tower)
        return nullptr;
    for (const Ref<UnitTower>& s : instance->sampleTowerList)
        if (s && s->srcTower && s->srcTower->prefabID == tower->prefabID)
            return s.Get();
    return nullptr;
}

// Adopts a tower already standing in the scene, with no price, tile check or build event. The
// first known platform within one grid size is taken, not necessarily the nearest.
void BuildManager::PreBuildTower(UnitTower* tower) {
    if (!instance || !tower)
        return;
    BuildManager& m = *instance;
    Transform& t = tower->transform();
    PlatformTD* platform = nullptr;
    for (Collider* c : Physics::Get(m.world()).OverlapSphere(t.position(), m.gridSize, m.maskPlatform)) {
        PlatformTD* p = c->sceneObject().GetComponent<PlatformTD>();
        if (m.IsBuildPlatform(p)) {
            platform = p;
            break;
        }
    }
    if (platform) {
        // The snap comes first, so the position passed to the platform on the next line is already
        // the tile's centre.
        t.SetPositionAndRotation(GetTilePos(*platform, t.position()), platform->transform().rotation());
        platform->BuildTower(t.position(), tower);
    } else {
        Log::Info("no platform found for pre-placed tower");
    }
    // A tower without a platform stays where it is but is still numbered and initialised.
    m.towerCount += 1;
    tower->InitTower(m.towerCount);
}

// Makes a tower buildable during the level; one that is already listed is ignored.
void BuildManager::AddNewTower(UnitTower* newTower) {
    if (!instance || !newTower)
        return;
    BuildManager& m = *instance;
    if (std::any_of(m.towerList.begin(), m.towerList.end(),
                    [&](const Ref<UnitTower>& t) { return t.Get() == newTower; }))
        return;
    m.towerList.emplace_back(newTower);
    m.availableTowerIDList.push_back(newTower->prefabID);
    // Appended in step with towerList to keep the indices aligned. Before the samples exist
    // nothing is added, because InitSampleTowers will cover this tower too.
    if (m.samplesMade_)
        m.sampleTowerList.emplace_back(m.MakeSampleTower(newTower));
    // Every known platform accepts the new type from here on, so _CheckBuildPoint can offer it.
    for (const Ref<PlatformTD>& p : m.buildPlatforms)
        if (p)
            p->availableTowerIDList.push_back(newTower->prefabID);
    Kelvo::OnNewBuildableTower(newTower);
}

// Null when there is no manager or nothing has been built yet; pre-placed towers do not count.
UnitTower* BuildManager::LastBuiltTower() {
    return instance ? instance->lastBuilt_.Get() : nullptr;
}

} // namespace vh
