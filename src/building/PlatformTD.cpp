/*
 * Fits a platform to a whole number of grid cells and keeps a route open across it for each creep
 * route registered through AddSubPath. Init sizes the platform first, then generates the node
 * grid, and only then lets the crossings look up their end nodes in it. CheckForBlock and
 * BuildTower share state: the check leaves detours in altPath and their node in nextBuildNode, and
 * a build on that node takes them over without another search. New routes go through SetPath,
 * which raises the change event.
 */
#include "building/PlatformTD.h"

#include "building/BuildManager.h"
#include "building/NodeGenerator.h"
#include "building/PathFinder.h"
#include "building/PlatformRoutes.h"
#include "core/Kelvo.h"
#include "platform/Mathf.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "units/UnitTower.h"

#include <algorithm>

namespace vh {

// --- crossings -------------------------------------------------------------------------------------------

void PlatformCrossing::Init(PlatformTD& platform) {
    parentPlatform = &platform;
    if (Transform* s = connectStart.Get())
        startN = platform.GetNearestNode(s->position());
    if (Transform* e = connectEnd.Get())
        endN = platform.GetNearestNode(e->position());
    // Gives the crossing one point to show until a search delivers a route: ends at x = 0 and x =
    // 6 leave x = 3. It stays if either end found no node, because the search then returns early.
    if (connectStart && connectEnd)
        path.push_back((connectStart->position() + connectEnd->position()) * 0.5f);
    SearchNewPath();
}

void PlatformCrossing::SearchNewPath() {
    PlatformTD* platform = parentPlatform.Get();
    if (!platform || startN < 0 || endN < 0)
        return;
    // The callback holds the platform's Ref and the crossing's index, not a crossing pointer. Both
    // are looked up again when the route arrives, and the result is dropped if either is gone.
    Ref<PlatformTD> owner = platform;
    const int id = index;
    PathFinder::GetPath(startN, endN, platform->GetNodeGraph(), [owner, id](const std::vector<Vector3>& route) {
        if (PlatformTD* p = owner.Get())
            if (PlatformCrossing* c = p->GetSubPath(id))
                c->SetPath(route);
    });
}

void PlatformCrossing::SetPath(const std::vector<Vector3>& route) {
    path = route;
    onRouteChangedE.Raise(this);
}

bool PlatformCrossing::IsNodeInPath(int node) const {
    PlatformTD* platform = parentPlatform.Get();
    if (!platform || !platform->GetNodeGraph() || !platform->GetNodeGraph()->Valid(node))
        return false;
    const Vector3 pos = platform->GetNodeGraph()->Position(node);
    // With cells of 1.5 the limit is 1.275: a route point halfway to the next node (0.75) counts,
    // one on the next node (1.5) does not.
    const float limit = 0.85f * BuildManager::GetGridSize();
    return std::any_of(path.begin(), path.end(), [&](Vector3 p) { return Vector3::Distance(p, pos) < limit; });
}

void PlatformCrossing::SwitchToSubPath() {
    std::vector<Vector3> route = altPath;
    SetPath(PathFinder::SmoothPath(route));
    // A detour is used once, since later building can make it out of date.
    altPath = {};
}

// --- platform --------------------------------------------------------------------------------------------

void PlatformTD::Awake() {
    if (!GetComponent<PlatformRoutes>())
        sceneObject().AddComponent<PlatformRoutes>();
}

void PlatformTD::OnDestroy() {
    // The list owns the crossings, so pointers from GetSubPath end here; a search callback that
    // comes later finds no crossing and does nothing.
    subPathList_.clear();
}

void PlatformTD::Init(float gridSize, bool autoAdjustTextureToGrid, const std::vector<UnitTower*>& towerList) {
    thisObj = &sceneObject();
    // AddSubPath reads a set thisT as the sign that Init has run.
    thisT = &transform();
    sceneObject().layer = Kelvo::GetLayerPlatform();
    Format(gridSize, autoAdjustTextureToGrid);
    VerifyTowers(towerList);
    if (walkable) {
        GenerateNode(0.0f);
        for (auto& crossing : subPathList_)
            crossing->Init(*this);
    }
}

void PlatformTD::Format(float gridSize, bool autoAdjust) {
    gridSize_ = gridSize;
    Transform& t = transform();
    t.SetRotation(Quaternion::Euler(0.0f, t.eulerAngles().y, 0.0f));
    const Vector3 world = t.lossyScale();
    // Rounds to whole cells, at least one: a width of 10 with cells of 1.5 gives 7 cells, and the
    // platform becomes 10.5 wide.
    const int cellsX = std::max(1, Mathf::RoundToInt(world.x / gridSize));
    const int cellsZ = std::max(1, Mathf::RoundToInt(world.z / gridSize));
    t.SetLocalScale({cellsX * gridSize, 1.0f, cellsZ * gridSize});
    size = Vector2{static_cast<float>(cellsX), static_cast<float>(cellsZ)};
    if (autoAdjust) {
        if (MeshRenderer* r = GetComponent<MeshRenderer>()) {
            // Read again after the resize, so the texture repeats once per cell of the new size.
            const Vector3 scaled = t.lossyScale();
            Material& m = r->material();
            m.SetMainTextureOffset({0.5f, 0.5f});
            m.SetMainTextureScale({scaled.x / gridSize, scaled.z / gridSize});
        }
    }
}

void PlatformTD::VerifyTowers(const std::vector<UnitTower*>& towerList) {
    availableTowerIDList.clear();
    for (UnitTower* tower : towerList) {
        if (!tower)
            continue;
        if (std::find(unavailableTowerIDList.begin(), unavailableTowerIDList.end(), tower->prefabID) ==
            unavailableTowerIDList.end())
            availableTowerIDList.push_back(tower->prefabID);
    }
}

void PlatformTD::GenerateNode(float heightOffset) {
    NodeGenerator::Ensure(world());
    nodeGraph_ = NodeGenerator::GenerateNode(world(), transform(), gridSize_, heightOffset);
}

int PlatformTD::AddSubPath(Component* pathInstance, int wpID, Transform* startP, Transform* endP) {
    walkable = true;
    auto crossing = std::make_unique<PlatformCrossing>();
    crossing->parentPath = pathInstance;
    crossing->wpIDPlatform = wpID;
    crossing->connectStart = startP;
    crossing->connectEnd = endP;
    // Crossings are only ever appended, so the index stays equal to the list position and serves
    // as the ID.
    crossing->index = static_cast<int>(subPathList_.size());
    PlatformCrossing* added = crossing.get();
    subPathList_.push_back(std::move(crossing));
    // Registered after the level woke: set the crossing up at once.
    if (thisT) {
        // Init makes no grid for a platform that was not walkable then, so the first late crossing
        // has to.
        if (!nodeGraph_)
            GenerateNode(0.0f);
        added->Init(*this);
    }
    return static_cast<int>(subPathList_.size()) - 1;
}

PlatformCrossing* PlatformTD::GetSubPath(int ID) {
    return ID >= 0 && ID < static_cast<int>(subPathList_.size()) ? subPathList_[ID].get() : nullptr;
}

const std::vector<Vector3>& PlatformTD::GetSubPathPath(int ID) const {
    static const std::vector<Vector3> kEmpty;
    return ID >= 0 && ID < static_cast<int>(subPathList_.size()) ? subPathList_[ID]->path : kEmpty;
}

int PlatformTD::GetNearestNode(Vector3 point) const {
    return nodeGraph_ ? PathFinder::GetNearestNode(point, *nodeGraph_, 1) : -1;
}

bool PlatformTD::CheckForBlock(Vector3 pos) {
    const int node = GetNearestNode(pos);
    // Keeps the entry and exit nodes free: with cells of 1.5, positions within 0.75 of either are
    // refused.
    const float half = gridSize_ * 0.5f;
    for (auto& c : subPathList_) {
        const NodeGraph& g = *nodeGraph_;
        if ((g.Valid(c->startN) && Vector3::Distance(pos, g.Position(c->startN)) <= half) ||
            (g.Valid(c->endN) && Vector3::Distance(pos, g.Position(c->endN)) <= half))
            return true;
        // Only crossings that pass near the node need a detour; an empty result means there is no
        // way round, so the tower is refused.
        if (node >= 0 && c->IsNodeInPath(node)) {
            c->altPath = PathFinder::ForceSearch(c->startN, c->endN, node, nodeGraph_);
            if (c->altPath.empty())
                return true;
        }
    }
    nextBuildNode = node;
    return false;
}

void PlatformTD::BuildTower(Vector3 pos, UnitTower* tower) {
    // Mines leave their node walkable and the routes as they are.
    if (!walkable || !tower || tower->type == _TowerType::Mine || !nodeGraph_)
        return;
    const int node = GetNearestNode(pos);
    if (node < 0)
        return;
    // Blocked before the loop below, so that new searches avoid the node, but after the lookup
    // above, which finds walkable nodes only.
    nodeGraph_->SetWalkable(node, false);
    tower->SetPlatform(this, node);
    for (auto& c : subPathList_) {
        if (!c->IsNodeInPath(node))
            continue;
        // The stored detours avoid this one node; for any other, the route has to be searched
        // afresh.
        if (node == nextBuildNode)
            c->SwitchToSubPath();
        else
            c->SearchNewPath();
    }
}

void PlatformTD::UnbuildTower(int node) {
    if (!nodeGraph_ || !nodeGraph_->Valid(node))
        return;
    nodeGraph_->SetWalkable(node, true);
    // Unlike a build, which affects only routes near the node, a freed node may shorten any
    // crossing's route, so all are searched again.
    for (auto& c : subPathList_)
        c->SearchNewPath();
}

} // namespace vh
