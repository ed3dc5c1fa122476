#include "ui/IndicatorControl.h"

#include "building/BuildManager.h"
#include "building/PlatformTD.h"
#include "core/Kelvo.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "ui/FieldRouteMarker.h"
#include "units/UnitTower.h"

#include <cmath>

namespace vh {

namespace {
void Show(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.Get())
        obj->SetActive(shown);
}

// A marker's colour changes hue with the palette and keeps the transparency it was authored with. Only a
// shown marker: its authored colour becomes its material when it is first enabled, and touching the
// material before that would lose it.
void Recolour(Transform* marker, Color colour) {
    if (!marker || !marker->sceneObject().activeInHierarchy())
        return;
    for (MeshRenderer* r : marker->sceneObject().GetComponentsInChildren<MeshRenderer>(true)) {
        if (r->sceneObject().name == "BlockedCrossBar")
            continue;
        colour.a = r->material().color().a;
        r->material().SetColor("_Color", colour);
        // A glow of the marker's own hue; the authored one was tuned to the standard colour.
        r->material().SetColor("_EmissionColor", Color{colour.r * 0.25f, colour.g * 0.25f, colour.b * 0.25f, 1.0f});
    }
}
// A flat square of the cell with a bracket on each corner, in unit cell size (the marker is scaled to a cell).
std::shared_ptr<Mesh> BracketMesh(float half, float arm, float width) {
    namespace MB = MeshBuilder;
    Mesh out;
    const Mesh bar = MB::BevelBox({1.0f, 1.0f, 1.0f}, 0.0f);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            MB::Append(out, bar, {sx * (half - arm * 0.5f), 0.0f, sz * (half - width * 0.5f)}, Quaternion::identity(),
                       {arm, 0.012f, width});
            MB::Append(out, bar, {sx * (half - width * 0.5f), 0.0f, sz * (half - arm * 0.5f)}, Quaternion::identity(),
                       {width, 0.012f, arm});
        }
    return std::make_shared<Mesh>(std::move(out));
}

// Replaces a marker's authored look (a raised block) with a ground mark: a faint fill and corner brackets
// lying on the pad.
void MakeGroundMark(World& world, Transform* marker, float fillAlpha) {
    if (!marker)
        return;
    for (MeshRenderer* r : marker->sceneObject().GetComponentsInChildren<MeshRenderer>(true))
        r->SetEnabled(false);
    SceneObject* fill = world.CreateObject("MarkFill", marker);
    fill->transform().SetLocalPosition({0.0f, IndicatorControl::kMarkLift, 0.0f});
    auto* fr = fill->AddComponent<MeshRenderer>();
    fr->SetMesh(std::make_shared<Mesh>(MeshBuilder::BevelBox({0.94f, 0.006f, 0.94f}, 0.0f)));
    fr->material().SetColor("_Color", Color{1.0f, 1.0f, 1.0f, fillAlpha});
    SceneObject* brackets = world.CreateObject("MarkBrackets", marker);
    brackets->transform().SetLocalPosition({0.0f, IndicatorControl::kMarkLift + 0.004f, 0.0f});
    auto* br = brackets->AddComponent<MeshRenderer>();
    br->SetMesh(BracketMesh(0.48f, 0.3f, 0.07f));
    // Just under opaque: see-through marks cast no shadow, which would lift them off the pad.
    br->material().SetColor("_Color", Color{1.0f, 1.0f, 1.0f, 0.98f});
}
} // namespace

Vector3 IndicatorControl::OnPadTop(Vector3 pos) {
    // Markers lie on the pad's top face: tile positions are at the pad's centre height.
    BuildManager* build = BuildManager::GetInstance();
    RaycastHit hit;
    const LayerMask mask = build ? build->maskPlatform : LayerMask(1u << Kelvo::GetLayerPlatform());
    if (Physics::Get(world()).Raycast(pos + Vector3{0.0f, 4.0f, 0.0f}, Vector3{0.0f, -1.0f, 0.0f}, hit, 8.0f, mask))
        pos.y = hit.point.y;
    return pos;
}

Transform* IndicatorControl::MakeMarker(Transform* source) {
    if (!source)
        return nullptr;
    SceneObject* copy = Instantiate(source->sceneObject(), &transform());
    copy->SetActive(false);
    return &copy->transform();
}

void IndicatorControl::Init() {
    instance = this;
    indicatorSelected = MakeMarker(indicatorSelected.Get());
    indicatorCursor = MakeMarker(indicatorCursor.Get());
    rangeIndicator = MakeMarker(rangeIndicator.Get());
    rangeIndicatorCone = MakeMarker(rangeIndicatorCone.Get());
    indicatorSelectedObj = indicatorSelected ? &indicatorSelected->sceneObject() : nullptr;
    indicatorCursorObj = indicatorCursor ? &indicatorCursor->sceneObject() : nullptr;
    rangeIndicatorObj = rangeIndicator ? &rangeIndicator->sceneObject() : nullptr;
    rangeIndicatorConeObj = rangeIndicatorCone ? &rangeIndicatorCone->sceneObject() : nullptr;
    // Tile and cursor markers cover one build cell.
    const float grid = BuildManager::GetGridSize();
    if (Transform* t = indicatorSelected.Get())
        t->SetLocalScale({grid, grid, grid});
    if (Transform* t = indicatorCursor.Get())
        t->SetLocalScale({grid, grid, grid});
    MakeGroundMark(world(), indicatorSelected.Get(), 0.32f);
    MakeGroundMark(world(), indicatorCursor.Get(), 0.16f);
    // The brackets carry the tile's status colour at nearly full strength.
    indicatorSelectedRenderer = nullptr;
    if (Transform* tile = indicatorSelected.Get())
        for (Transform* child : tile->children())
            if (child->sceneObject().name == "MarkBrackets")
                indicatorSelectedRenderer = child->sceneObject().GetComponent<MeshRenderer>();
    // A tile that takes no tower also wears a cross, so the colour is never the only sign.
    if (Transform* tile = indicatorSelected.Get()) {
        SceneObject* cross = world().CreateObject("BlockedCross", tile);
        for (float turn : {45.0f, -45.0f}) {
            SceneObject* bar = world().CreateObject("BlockedCrossBar", &cross->transform());
            bar->transform().SetLocalPosition({0.0f, kMarkLift + 0.01f, 0.0f});
            bar->transform().SetLocalRotation(Quaternion::Euler(0.0f, turn, 0.0f));
            bar->transform().SetLocalScale({1.1f, 0.02f, 0.12f});
            auto* r = bar->AddComponent<MeshRenderer>();
            r->SetPrimitive(PrimitiveType::Cube);
            r->material().SetColor("_Color", Color{0.08f, 0.08f, 0.08f, 1.0f});
        }
        cross->SetActive(false);
        blockedCross_ = cross;
    }
    currentTower = nullptr;
    // The walkable fields' routes; a level without one draws nothing.
    world().CreateObject("FieldRoutes", &transform())->AddComponent<FieldRouteMarker>();
    ApplyPalette();
}

void IndicatorControl::ApplyPalette() {
    const ColourPalette palette = MeaningColours::Current(world());
    paletteShown_ = static_cast<int>(palette);
    Recolour(indicatorCursor.Get(), MeaningColours::Of(palette, ColourRole::Cursor));
    Recolour(rangeIndicator.Get(), MeaningColours::Of(palette, ColourRole::Range));
    Recolour(rangeIndicatorCone.Get(), MeaningColours::Of(palette, ColourRole::Range));
    // A selected tower's tile is a buildable one; a hovered tile takes its colour at the next hover.
    if (currentTower)
        SetTileColor(MeaningColours::Of(palette, ColourRole::BuildableTile));
}

void IndicatorControl::ShowBlockedCross(bool shown) {
    if (SceneObject* cross = blockedCross_.Get(); cross && cross->activeSelf() != shown)
        cross->SetActive(shown);
}

void IndicatorControl::OnEnable() {
    fpsToken_ = Kelvo::onFPSModeE.Subscribe([this](bool on) { fpsOn_ = on; });
    abilityToken_ = Kelvo::onAbilitySelectingTargetE.Subscribe([this](bool on) { abilityTargeting_ = on; });
}

void IndicatorControl::OnDisable() {
    fpsToken_.Reset();
    abilityToken_.Reset();
}

void IndicatorControl::Update() {
    if (paletteShown_ != static_cast<int>(MeaningColours::Current(world())))
        ApplyPalette();
    Pulse();
    if (instance != this || fpsOn_ || abilityTargeting_)
        return;
    BuildManager::SetTileIndicator(world().input.mousePosition());
}

void IndicatorControl::SetTileColor(Color color) {
    Transform* tile = indicatorSelected.Get();
    if (!tile)
        return;
    for (MeshRenderer* r : tile->sceneObject().GetComponentsInChildren<MeshRenderer>(true)) {
        const std::string& name = r->sceneObject().name;
        if (name != "MarkFill" && name != "MarkBrackets")
            continue;
        color.a = r->material().color().a;
        r->material().SetColor("_Color", color);
    }
}

void IndicatorControl::Pulse() {
    // A slow breath of the brackets, on real time so it goes on while the game is paused.
    const float t = world().time.unscaledTime;
    const float s = 1.0f + 0.035f * std::sin(t * 4.5f);
    for (Transform* marker : {indicatorSelected.Get(), indicatorCursor.Get()}) {
        if (!marker || !marker->sceneObject().activeSelf())
            continue;
        for (Transform* child : marker->children())
            if (child->sceneObject().name == "MarkBrackets")
                child->SetLocalScale({s, 1.0f, s});
    }
}

void IndicatorControl::SetBuildTileIndicator(const BuildInfo& buildInfo) {
    if (!instance)
        return;
    if (buildInfo.status == _TileStatus::NoPlatform) {
        Show(instance->indicatorSelectedObj, false);
        FieldRouteMarker::ClearPreview();
        return;
    }
    FieldRouteMarker::ShowPreview(buildInfo);
    // A tile open only to mines (any other tower there would cut the creeps' last way) reads as blocked: the
    // cross tells the player before they pick from a bar that offers only the mine.
    const bool available = buildInfo.status == _TileStatus::Available && !buildInfo.blocksRoute;
    instance->SetTileColor(
        MeaningColours::Current(instance->world(), available ? ColourRole::BuildableTile : ColourRole::BlockedTile));
    instance->ShowBlockedCross(!available);
    Transform* tile = instance->indicatorSelected.Get();
    if (!tile)
        return;
    tile->SetPosition(instance->OnPadTop(buildInfo.position));
    if (buildInfo.platform)
        tile->SetRotation(buildInfo.platform->transform().rotation());
    tile->sceneObject().SetActive(true);
}

void IndicatorControl::ClearBuildTileIndicator() {
    if (instance)
        Show(instance->indicatorSelectedObj, false);
    FieldRouteMarker::ClearPreview();
}

void IndicatorControl::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void IndicatorControl::ShowTowerRangeIndicator(UnitTower* tower) {
    if (instance)
        instance->_ShowTowerRangeIndicator(tower);
}

void IndicatorControl::_ShowTowerRangeIndicator(UnitTower* tower) {
    _ClearRangeIndicator();
    if (!tower || tower->type == _TowerType::Resource || tower->type == _TowerType::Block)
        return;
    currentTower = tower;
    SetTileColor(MeaningColours::Current(world(), ColourRole::BuildableTile));
    ShowBlockedCross(false);
    Transform& t = tower->transform();
    if (Transform* tile = indicatorSelected.Get()) {
        tile->SetPositionAndRotation(OnPadTop(t.position()), t.rotation());
        Show(indicatorSelectedObj, true);
    }
    Transform* marker = tower->directionalTargeting ? rangeIndicatorCone.Get() : rangeIndicator.Get();
    if (!marker)
        return;
    float range = tower->GetRange();
    marker->SetParent(&t);
    marker->SetPosition(t.position());
    marker->SetLocalScale({2.0f * range, 1.0f, 2.0f * range});
    if (tower->directionalTargeting) {
        marker->SetLocalRotation(Quaternion::Euler(0.0f, tower->dirScanAngle, 0.0f));
        ShapeCone(*tower, range);
    }
    marker->sceneObject().SetActive(true);
    Recolour(marker, MeaningColours::Current(world(), ColourRole::Range));
}

void IndicatorControl::ShapeCone(const UnitTower& tower, float range) {
    Transform* cone = rangeIndicatorCone.Get();
    MeshRenderer* renderer = cone ? cone->sceneObject().GetComponentInChildren<MeshRenderer>(true) : nullptr;
    if (!renderer || (tower.dirScanFOV == coneFov_ && range == coneRange_))
        return;
    coneFov_ = tower.dirScanFOV;
    coneRange_ = range;
    // The marker is scaled to twice the range, so the fan's radius is half a unit and its rim shrinks with it.
    const float rim = range > 0.0f ? kConeRimWidth / (2.0f * range) : 0.0f;
    renderer->SetMesh(std::make_shared<Mesh>(MeshBuilder::Sector(0.5f, tower.dirScanFOV, rim, 0.35f)));
}

void IndicatorControl::ClearRangeIndicator() {
    if (instance)
        instance->_ClearRangeIndicator();
}

void IndicatorControl::_ClearRangeIndicator() {
    Show(indicatorSelectedObj, false);
    FieldRouteMarker::ClearPreview();
    Show(rangeIndicatorObj, false);
    Show(rangeIndicatorConeObj, false);
    currentTower = nullptr;
    if (Transform* r = rangeIndicator.Get())
        r->SetParent(&transform());
    if (Transform* c = rangeIndicatorCone.Get())
        c->SetParent(&transform());
}

void IndicatorControl::TowerScanAngleChanged(UnitTower* tower) {
    if (!instance || !tower)
        return;
    if (Transform* cone = instance->rangeIndicatorCone.Get())
        cone->SetLocalRotation(tower->transform().localRotation() * Quaternion::Euler(0.0f, tower->dirScanAngle, 0.0f));
}

void IndicatorControl::TowerRemoved(UnitTower* tower) {
    if (instance && tower && instance->currentTower.Get() == tower)
        instance->_ClearRangeIndicator();
}

void IndicatorControl::SetDragNDropPhase(bool flag) {
    if (!instance)
        return;
    instance->inDragNDropPhase = flag;
    Show(instance->indicatorSelectedObj, false);
    FieldRouteMarker::ClearPreview();
}

void IndicatorControl::SetIndicatorCursor(Vector3 pos, Quaternion rot) {
    if (!instance || instance->inDragNDropPhase || instance->disableCursorIndicator)
        return;
    if (Transform* cursor = instance->indicatorCursor.Get()) {
        cursor->SetPositionAndRotation(instance->OnPadTop(pos), rot);
        cursor->sceneObject().SetActive(true);
        // The pointer's tile is a free one (a taken tile shows no cursor): the buildable tint, white brackets.
        World& w = instance->world();
        for (Transform* child : cursor->children()) {
            MeshRenderer* r = child->sceneObject().GetComponent<MeshRenderer>();
            if (!r || !child->sceneObject().activeSelf())
                continue;
            Color c = MeaningColours::Current(w, child->sceneObject().name == "MarkFill" ? ColourRole::BuildableTile
                                                                                         : ColourRole::Cursor);
            c.a = r->material().color().a;
            r->material().SetColor("_Color", c);
        }
    }
}

void IndicatorControl::ClearIndicatorCursor() {
    if (instance)
        Show(instance->indicatorCursorObj, false);
}

} // namespace vh
