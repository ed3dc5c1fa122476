// The markers on the ground of a level: the build-tile marker, the placement cursor and the selected
// tower's range (a disc, or a cone for directional towers).
#pragma once

#include "core/LevelManager.h"
#include "core/MeaningColours.h"
#include "platform/Color.h"
#include "platform/Event.h"
#include "platform/Quaternion.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace vh {

class MeshRenderer;
class UnitTower;
struct BuildInfo;

class IndicatorControl : public LevelManager {
public:
    bool disableCursorIndicator = false;
    Ref<Transform> indicatorSelected;
    Ref<Transform> indicatorCursor;
    Ref<SceneObject> indicatorSelectedObj;
    Ref<SceneObject> indicatorCursorObj;
    Ref<MeshRenderer> indicatorSelectedRenderer;
    Ref<UnitTower> currentTower;
    Ref<Transform> rangeIndicator;
    Ref<Transform> rangeIndicatorCone;
    Ref<SceneObject> rangeIndicatorObj;
    Ref<SceneObject> rangeIndicatorConeObj;
    static inline IndicatorControl* instance = nullptr;
    bool inDragNDropPhase = false;

    InitOrder GetInitOrder() const override { return InitOrder::Indicator; }
    void Init() override;
    void OnEnable() override;
    void OnDisable() override;
    // Moves the hover marker with the pointer, except in first-person mode or while an ability aims.
    void Update() override;
    void OnDestroy() override;

    static void SetBuildTileIndicator(const BuildInfo& buildInfo);
    static void ClearBuildTileIndicator();

    static void ShowTowerRangeIndicator(UnitTower* tower);
    static void ClearRangeIndicator();
    static void TowerScanAngleChanged(UnitTower* tower);
    static void TowerRemoved(UnitTower* tower);
    static void SetDragNDropPhase(bool flag);
    static void SetIndicatorCursor(Vector3 pos, Quaternion rot);
    static void ClearIndicatorCursor();

    // Ground width of the cone's outline, whatever the range.
    static constexpr float kConeRimWidth = 0.14f;
    // Height of the tile and cursor marks over the pad's top, in cells: on it, never floating.
    static constexpr float kMarkLift = 0.008f;

    // The point on the top face of the pad under `pos` (pos itself off any pad).
    Vector3 OnPadTop(Vector3 pos);

private:
    void SetTileColor(Color color);
    // Shapes the cone marker to the tower's field of view and range.
    void ShapeCone(const UnitTower& tower, float range);
    // The player's palette reaches the markers as soon as it changes.
    void ApplyPalette();
    void ShowBlockedCross(bool shown);
    void Pulse();

    float coneFov_ = -1.0f;
    float coneRange_ = -1.0f;
    Ref<SceneObject> blockedCross_;
    int paletteShown_ = -1;

    bool fpsOn_ = false;
    bool abilityTargeting_ = false;
    EventToken fpsToken_;
    EventToken abilityToken_;
    void _ShowTowerRangeIndicator(UnitTower* tower);
    void _ClearRangeIndicator();
    // A live copy of an authored marker template, parented here and hidden.
    Transform* MakeMarker(Transform* source);
};

} // namespace vh
