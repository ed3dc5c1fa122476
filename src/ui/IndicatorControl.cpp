#include "ui/IndicatorControl.h"

#include "building/BuildManager.h"
#include "building/PlatformTD.h"
#include "core/Kelvo.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "units/UnitTower.h"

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
} // namespace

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
    indicatorSelectedRenderer =
        indicatorSelected ? indicatorSelectedObj->GetComponentInChildren<MeshRenderer>(true) : nullptr;
    // Tile and cursor markers cover one build cell.
    const float grid = BuildManager::GetGridSize();
    if (Transform* t = indicatorSelected.Get())
        t->SetLocalScale({grid, grid, grid});
    if (Transform* t = indicatorCursor.Get())
        t->SetLocalScale({grid, grid, grid});
    // A tile that takes no tower also wears a cross, so the colour is never the only sign.
    if (Transform* tile = indicatorSelected.Get()) {
        SceneObject* cross = world().CreateObject("BlockedCross", tile);
        for (float turn : {45.0f, -45.0f}) {
            SceneObject* bar = world().CreateObject("BlockedCrossBar", &cross->transform());
            bar->transform().SetLocalPosition({0.0f, 0.05f, 0.0f});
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
    if (instance != this || fpsOn_ || abilityTargeting_)
        return;
    BuildManager::SetTileIndicator(world().input.mousePosition());
}

void IndicatorControl::SetTileColor(Color color) {
    if (MeshRenderer* r = indicatorSelectedRenderer.Get())
        r->material().SetColor("_Color", color);
}

void IndicatorControl::SetBuildTileIndicator(const BuildInfo& buildInfo) {
    if (!instance)
        return;
    if (buildInfo.status == _TileStatus::NoPlatform) {
        Show(instance->indicatorSelectedObj, false);
        return;
    }
    const bool available = buildInfo.status == _TileStatus::Available;
    instance->SetTileColor(
        MeaningColours::Current(instance->world(), available ? ColourRole::BuildableTile : ColourRole::BlockedTile));
    instance->ShowBlockedCross(!available);
    Transform* tile = instance->indicatorSelected.Get();
    if (!tile)
        return;
    tile->SetPosition(buildInfo.position);
    if (buildInfo.platform)
        tile->SetRotation(buildInfo.platform->transform().rotation());
    tile->sceneObject().SetActive(true);
}

void IndicatorControl::ClearBuildTileIndicator() {
    if (instance)
        Show(instance->indicatorSelectedObj, false);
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
        tile->SetPositionAndRotation(t.position(), t.rotation());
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
}

void IndicatorControl::SetIndicatorCursor(Vector3 pos, Quaternion rot) {
    if (!instance || instance->inDragNDropPhase || instance->disableCursorIndicator)
        return;
    if (Transform* cursor = instance->indicatorCursor.Get()) {
        cursor->SetPositionAndRotation(pos, rot);
        cursor->sceneObject().SetActive(true);
        Recolour(cursor, MeaningColours::Current(instance->world(), ColourRole::Cursor));
    }
}

void IndicatorControl::ClearIndicatorCursor() {
    if (instance)
        Show(instance->indicatorCursorObj, false);
}

} // namespace vh
