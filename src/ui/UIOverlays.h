// Feedback floating over the scene: construction bars over towers being built, HP and shield bars over
// damaged units, and floating texts (damage numbers). Each keeps a pool grown by cloning its first,
// authored element; nothing is destroyed.
#pragma once

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Vector3.h"

#include <vector>

namespace vh {

class RectTransform;
class SceneObject;
class Slider;
class Text;
class TextOverlay;
class Unit;
class UnitTower;

// Screen point of a world position as a canvas position (z 0); behind the camera it is far off screen.
Vector3 WorldToCanvasPoint(const class World& world, Vector3 worldPos, bool* onScreen = nullptr);

class UIBuildingOverlay : public Component {
public:
    std::vector<Ref<Slider>> buildingBarList;
    static inline UIBuildingOverlay* instance = nullptr;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnShowBar(UnitTower* tower);

private:
    Routine ShowBarRoutine(Ref<UnitTower> tower, Ref<Slider> bar);
    EventToken constructingToken_;
    EventToken upgradingToken_;
};

class UIUnitOverlay : public Component {
public:
    // Canvas units between the point above the unit and the bar's centre.
    static constexpr float kGapAbove = 10.0f;
    Ref<Unit> unit;
    Ref<Slider> sliderHP;
    Ref<Slider> sliderShield;
    Ref<SceneObject> thisObj;
    Ref<RectTransform> rectT;

    void Awake() override;
    void LateUpdate() override;
    void SetUnit(Unit* u);
};

class UIUnitOverlayManager : public Component {
public:
    std::vector<Ref<Unit>> unitList;
    std::vector<Ref<UIUnitOverlay>> unitOverlayList;
    static inline UIUnitOverlayManager* instance = nullptr;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    static void OnUnitDamaged(Unit* unit);
    static bool RemoveUnit(Unit* unit);
    void _OnUnitDamaged(Unit* unit);

private:
    void Prepare();
    EventToken damagedToken_;
    bool prepared_ = false;
};

class UITextOverlay : public Component {
public:
    std::vector<Ref<Text>> textOverlayList;
    Color defaultColor = Color::white();
    int defaultFontSize = 16;
    static inline UITextOverlay* instance = nullptr;
    float textDuration = 0.5f;
    float durationMultiplier = 2.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

    void NewTextOverlay(const TextOverlay& overlay);

private:
    void Prepare();
    Routine TextRoutine(Ref<Text> text, Vector3 pos);
    Routine ZoomRoutine(Ref<Text> text);
    EventToken overlayToken_;
    bool prepared_ = false;
};

} // namespace vh
