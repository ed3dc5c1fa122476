/*
 * Keeps three pools of elements over points of the world: construction bars, unit health and
 * shield bars, and floating texts. An event handler takes a free element, or clones the first one
 * when none is free, and a routine or LateUpdate then projects the world position again each
 * frame. Construction bars and texts are free when inactive, while a unit bar is free when it has
 * no unit. The first list entry is the template for clones, so without it nothing is shown.
 */
#include "ui/UIOverlays.h"

#include "core/Kelvo.h"
#include "core/MeaningColours.h"
#include "platform/Mathf.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/TextOverlay.h"
#include "ui/UI.h"
#include "ui/UIMainControl.h"
#include "units/Unit.h"
#include "units/UnitTower.h"

#include <algorithm>

namespace vh {

namespace {
// Counts the authored element too: the loops start at 1 and add up to 19 clones.
constexpr int kPoolSize = 20;

// Places a pooled element at a canvas point through its world position: under a root canvas world units
// are screen pixels.
void PlaceAtCanvasPoint(Transform& t, Vector3 canvasPoint) {
    // Undoes the multiplication in WorldToCanvasPoint. At a scale of 0.5, pixel 300 becomes canvas
    // 150 and returns to 300 here. Offsets added in between are in canvas units, so 20 of them
    // come out as 40 pixels.
    const float s = UIMainControl::GetScaleFactor();
    t.SetPosition(Vector3(canvasPoint.x / s, canvasPoint.y / s, 0.0f));
}
} // namespace

// The flag pointer may be null. Without a camera the point lies far below the canvas, so even a
// caller that ignores the flag draws nothing in view.
Vector3 WorldToCanvasPoint(const World& world, Vector3 worldPos, bool* onScreen) {
    Camera* cam = Camera::main(world);
    if (!cam) {
        if (onScreen)
            *onScreen = false;
        return {0.0f, -99999.0f, 0.0f};
    }
    Vector3 p = cam->WorldToScreenPoint(worldPos);
    // A point behind the camera has a z of 0 or less and still projects to some x and y, so depth
    // is tested as well. The margin of 50 pixels keeps an element whose anchor has just left the
    // screen: x = -30 still counts as visible, x = -60 does not.
    const bool visible = p.z > 0.0f && p.x >= -50.0f && p.y >= -50.0f &&
                         p.x <= static_cast<float>(world.input.screenWidth) + 50.0f &&
                         p.y <= static_cast<float>(world.input.screenHeight) + 50.0f;
    if (onScreen)
        *onScreen = visible;
    const float s = UIMainControl::GetScaleFactor();
    return {p.x * s, p.y * s, 0.0f};
}

// Construction bars.

void UIBuildingOverlay::Awake() {
    instance = this;
    if (buildingBarList.empty() || !buildingBarList.front())
        return;
    SceneObject* first = &buildingBarList.front()->sceneObject();
    // Clones are made before the loop below switches the bars off; the template is switched off
    // with them, since it is itself the first bar of the pool.
    for (int i = 1; i < kPoolSize; ++i) {
        if (SceneObject* c = UI::Clone(first))
            buildingBarList.push_back(c->GetComponent<Slider>());
    }
    for (const Ref<Slider>& bar : buildingBarList) {
        if (Slider* s = bar.Get())
            s->sceneObject().SetActive(false);
    }
}

void UIBuildingOverlay::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void UIBuildingOverlay::OnEnable() {
    constructingToken_ = Kelvo::onTowerConstructingE.Subscribe([this](UnitTower* t) { OnShowBar(t); });
    upgradingToken_ = Kelvo::onTowerUpgradingE.Subscribe([this](UnitTower* t) { OnShowBar(t); });
}

void UIBuildingOverlay::OnDisable() {
    constructingToken_.Reset();
    upgradingToken_.Reset();
}

// Serves both new towers and upgrades. Each call claims one bar for one tower until the
// construction ends.
void UIBuildingOverlay::OnShowBar(UnitTower* tower) {
    if (!tower || buildingBarList.empty() || !buildingBarList.front())
        return;
    Slider* bar = nullptr;
    for (const Ref<Slider>& b : buildingBarList) {
        if (b && !b->sceneObject().activeSelf()) {
            bar = b.Get();
            break;
        }
    }
    if (!bar) {
        SceneObject* c = UI::Clone(&buildingBarList.front()->sceneObject());
        bar = c ? c->GetComponent<Slider>() : nullptr;
        if (!bar)
            return;
        buildingBarList.push_back(bar);
    }
    // Activated before the routine starts, because the active flag marks the bar as taken; a
    // second tower in the same frame then finds another one.
    bar->sceneObject().SetActive(true);
    StartRoutine(ShowBarRoutine(tower, bar));
}

// Handles are asked again after each frame, since the tower or the bar may be destroyed meanwhile.
// A lost bar ends the routine at once, while a lost or finished tower leaves the loop so that the
// bar is hidden and becomes free.
Routine UIBuildingOverlay::ShowBarRoutine(Ref<UnitTower> tower, Ref<Slider> bar) {
    while (true) {
        UnitTower* t = tower.Get();
        Slider* s = bar.Get();
        if (!s)
            co_return;
        if (!t || !t->IsInConstruction())
            break;
        s->SetValueWithoutNotify(t->GetBuildProgress());
        bool onScreen = false;
        Vector3 p = WorldToCanvasPoint(world(), t->transform().position(), &onScreen) + Vector3(0.0f, -20.0f, 0.0f);
        // Off screen the bar is moved away but stays active; deactivating it would offer it to
        // another tower while this routine still drives it.
        PlaceAtCanvasPoint(s->transform(), onScreen ? p : Vector3(0.0f, -99999.0f, 0.0f));
        co_await NextFrame();
    }
    if (Slider* s = bar.Get())
        s->sceneObject().SetActive(false);
}

// HP and shield bars.

namespace {

// Fill and back take the palette's hue; each keeps the transparency it was authored with.
void PaintBar(Slider* bar, Color fill, Color back) {
    if (!bar)
        return;
    if (Image* image = bar->GetComponent<Image>()) {
        // Both colours are parameters passed by value, so replacing their alpha does not reach the
        // caller.
        back.a = image->color.a;
        image->color = back;
    }
    if (RectTransform* f = bar->fillRect.Get())
        if (Image* image = f->sceneObject().GetComponent<Image>()) {
            fill.a = image->color.a;
            image->color = fill;
        }
}

} // namespace

void UIUnitOverlay::Awake() {
    thisObj = &sceneObject();
    rectT = GetRectTransform(sceneObject());
}

// Whether the shield slider shows is decided here, once per unit: a unit whose full shield is 0
// gets only the health bar.
void UIUnitOverlay::SetUnit(Unit* u) {
    unit = u;
    if (Slider* s = sliderShield.Get())
        s->sceneObject().SetActive(u && u->GetFullShield() > 0.0f);
}

void UIUnitOverlay::LateUpdate() {
    Unit* u = unit.Get();
    if (!u) {
        // The pool search asks for a bar without a unit, so clearing the handle is what frees it.
        unit = nullptr;
        if (sceneObject().activeSelf())
            sceneObject().SetActive(false);
        return;
    }
    const float fullHP = u->GetFullHP();
    const float fullShield = u->GetFullShield();
    // A unit back at full health and shield gives up its bar just as a destroyed one does; both
    // values must be full, so a damaged shield alone keeps it.
    if (u->IsDestroyed() || (u->HP >= fullHP && u->shield >= fullShield)) {
        // The unit has to leave the manager's list, because _OnUnitDamaged ignores listed units
        // and would give it no bar at its next damage.
        UIUnitOverlayManager::RemoveUnit(u);
        unit = nullptr;
        sceneObject().SetActive(false);
        return;
    }
    bool onScreen = false;
    Vector3 p = WorldToCanvasPoint(world(), u->transform().position() + Vector3(0.0f, 1.0f, 0.0f), &onScreen);
    // A small gap on screen keeps the bar clear of the creep's head at every zoom.
    p.y += UIUnitOverlay::kGapAbove;
    // Off screen the bar is moved away rather than shown at a clamped edge.
    PlaceAtCanvasPoint(transform(), onScreen ? p : Vector3(0.0f, -99999.0f, 0.0f));
    // The slider takes a share of the full value: 30 of 120 gives 0.25. A full value of 0 gives 0
    // rather than a division by zero.
    if (Slider* s = sliderHP.Get())
        s->SetValueWithoutNotify(fullHP > 0.0f ? u->HP / fullHP : 0.0f);
    // The palette may change while the bar shows; setting two colours costs less than watching for it.
    const ColourPalette palette = MeaningColours::Current(world());
    PaintBar(sliderHP.Get(), MeaningColours::Of(palette, ColourRole::HealthFill),
             MeaningColours::Of(palette, ColourRole::BarBack));
    PaintBar(sliderShield.Get(), MeaningColours::Of(palette, ColourRole::ShieldFill),
             MeaningColours::Of(palette, ColourRole::BarBack));
    if (Slider* s = sliderShield.Get(); s && s->sceneObject().activeSelf())
        s->SetValueWithoutNotify(fullShield > 0.0f ? u->shield / fullShield : 0.0f);
}

void UIUnitOverlayManager::Awake() {
    instance = this;
    Prepare();
}

void UIUnitOverlayManager::Prepare() {
    // The flag is set only when a template exists, so a call without one leaves the preparation to
    // be tried again.
    if (prepared_ || unitOverlayList.empty() || !unitOverlayList.front())
        return;
    prepared_ = true;
    SceneObject* first = &unitOverlayList.front()->sceneObject();
    for (int i = 1; i < kPoolSize; ++i) {
        if (SceneObject* c = UI::Clone(first))
            unitOverlayList.push_back(c->GetComponent<UIUnitOverlay>());
    }
    for (const Ref<UIUnitOverlay>& o : unitOverlayList) {
        if (UIUnitOverlay* bar = o.Get())
            bar->sceneObject().SetActive(false);
    }
}

void UIUnitOverlayManager::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void UIUnitOverlayManager::OnEnable() {
    damagedToken_ = Kelvo::onUnitDamagedE.Subscribe([](Unit* u) { OnUnitDamaged(u); });
}

void UIUnitOverlayManager::OnDisable() {
    damagedToken_.Reset();
}

void UIUnitOverlayManager::Start() {
    // Switching the object off also makes the activeInHierarchy test in _OnUnitDamaged fail.
    if (!UIMainControl::EnableHPOverlay())
        sceneObject().SetActive(false);
}

void UIUnitOverlayManager::OnUnitDamaged(Unit* unit) {
    if (instance)
        instance->_OnUnitDamaged(unit);
}

void UIUnitOverlayManager::_OnUnitDamaged(Unit* unit) {
    if (!unit || !UIMainControl::EnableHPOverlay() || !sceneObject().activeInHierarchy())
        return;
    // One bar per unit: further damage needs no work here, since the bar reads health and shield
    // itself each frame.
    for (const Ref<Unit>& u : unitList) {
        if (u.Get() == unit)
            return;
    }
    if (unitOverlayList.empty() || !unitOverlayList.front())
        return;
    unitList.push_back(unit);
    UIUnitOverlay* bar = nullptr;
    for (const Ref<UIUnitOverlay>& o : unitOverlayList) {
        if (o && !o->unit) {
            bar = o.Get();
            break;
        }
    }
    if (!bar) {
        SceneObject* c = UI::Clone(&unitOverlayList.front()->sceneObject());
        bar = c ? c->GetComponent<UIUnitOverlay>() : nullptr;
        if (!bar)
            return;
        unitOverlayList.push_back(bar);
    }
    // The unit is set before the bar is activated, because LateUpdate switches off a bar that has
    // none.
    bar->SetUnit(unit);
    bar->sceneObject().SetActive(true);
}

bool UIUnitOverlayManager::RemoveUnit(Unit* unit) {
    if (!instance)
        return false;
    auto& list = instance->unitList;
    // Determined before the erase, which also drops dead handles, so a shorter list would not
    // prove that this unit was in it.
    const bool found = std::any_of(list.begin(), list.end(), [unit](const Ref<Unit>& u) { return u.Get() == unit; });
    // Handles of destroyed units go too.
    list.erase(std::remove_if(list.begin(), list.end(), [unit](const Ref<Unit>& u) { return !u || u.Get() == unit; }),
               list.end());
    return found;
}

// Floating texts.

void UITextOverlay::Awake() {
    instance = this;
}

void UITextOverlay::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void UITextOverlay::OnEnable() {
    overlayToken_ = TextOverlay::onTextOverlayE.Subscribe([this](const TextOverlay& o) { NewTextOverlay(o); });
}

void UITextOverlay::OnDisable() {
    overlayToken_.Reset();
}

void UITextOverlay::Start() {
    Prepare();
}

void UITextOverlay::Prepare() {
    if (prepared_ || textOverlayList.empty() || !textOverlayList.front())
        return;
    prepared_ = true;
    // Points to the component, not to the list's element, so it stays good while the list grows.
    Text* first = textOverlayList.front().Get();
    for (int i = 1; i < kPoolSize; ++i) {
        if (SceneObject* c = UI::Clone(&first->sceneObject(), "Text " + std::to_string(i)))
            textOverlayList.push_back(c->GetComponent<Text>());
    }
    for (const Ref<Text>& t : textOverlayList) {
        if (Text* text = t.Get()) {
            text->text.clear();
            text->sceneObject().SetActive(false);
        }
    }
    // Turns the duration into progress per second: 2 s gives 0.5. A duration of zero or less
    // counts as one second.
    durationMultiplier = textDuration > 0.0f ? 1.0f / textDuration : 1.0f;
    // Remembered from the template because each use overwrites a pooled text's colour and size,
    // the template's own included.
    defaultColor = first->color;
    defaultFontSize = first->fontSize;
}

void UITextOverlay::NewTextOverlay(const TextOverlay& overlay) {
    if (!UIMainControl::EnableTextOverlay() || !sceneObject().activeInHierarchy())
        return;
    // A text may be raised before Start has run; the pool and the defaults used below must exist
    // by then.
    Prepare();
    if (textOverlayList.empty() || !textOverlayList.front())
        return;
    Text* text = nullptr;
    for (const Ref<Text>& t : textOverlayList) {
        if (t && !t->sceneObject().activeSelf()) {
            text = t.Get();
            break;
        }
    }
    if (!text) {
        SceneObject* c =
            UI::Clone(&textOverlayList.front()->sceneObject(), "Text " + std::to_string(textOverlayList.size()));
        text = c ? c->GetComponent<Text>() : nullptr;
        if (!text)
            return;
        textOverlayList.push_back(text);
    }
    text->text = overlay.msg;
    text->color = overlay.useColor ? overlay.color : defaultColor;
    // The overlay's scale multiplies the default size: 1.5 with a default of 20 gives 30.
    text->fontSize = Mathf::RoundToInt(overlay.scale * static_cast<float>(defaultFontSize));
    text->sceneObject().SetActive(true);
    StartRoutine(TextRoutine(text, overlay.pos));
}

Routine UITextOverlay::TextRoutine(Ref<Text> text, Vector3 pos) {
    StartRoutine(ZoomRoutine(text));
    Vector3 offset;
    float progress = 0.0f;
    while (progress < 1.0f) {
        Text* t = text.Get();
        if (!t)
            co_return;
        // The text climbs 7.5 canvas units per second of game time, so it halts while the time
        // scale is 0. The world position is projected anew each frame, which keeps the text over
        // its spot when the camera moves.
        offset.y += world().time.deltaTime * 7.5f;
        bool onScreen = false;
        Vector3 p = WorldToCanvasPoint(world(), pos, &onScreen);
        PlaceAtCanvasPoint(t->transform(), onScreen ? p + offset : Vector3(0.0f, -99999.0f, 0.0f));
        // Opaque for the first half, then a straight fade: progress 0.75 gives an alpha of 0.5.
        t->color.a = progress <= 0.5f ? 1.0f : 2.0f * (1.0f - progress);
        co_await NextFrame();
        progress += world().time.deltaTime * durationMultiplier;
    }
    if (Text* t = text.Get()) {
        t->text.clear();
        t->fontSize = defaultFontSize;
        // Makes the text free again, so it comes after the rest of the cleanup.
        t->sceneObject().SetActive(false);
    }
}

Routine UITextOverlay::ZoomRoutine(Ref<Text> text) {
    Text* start = text.Get();
    if (!start)
        co_return;
    // The scale at the start is the base for both phases and is restored at the end, so a reused
    // text does not grow from one use to the next.
    const float s = start->transform().localScale().x;
    float p = 0.0f;
    while (p < 1.0f) {
        if (Text* t = text.Get())
            t->transform().SetLocalScale(Vector3::one() * (s * (1.0f + 0.5f * p)));
        co_await NextFrame();
        // Growing to 1.5 times takes a sixth of the text's duration and shrinking back a quarter:
        // with 1.2 s that is 0.2 s and 0.3 s, well before the text is released.
        p += world().time.deltaTime * durationMultiplier * 6.0f;
    }
    p = 0.0f;
    while (p < 1.0f) {
        if (Text* t = text.Get())
            t->transform().SetLocalScale(Vector3::one() * (s * (1.5f - 0.5f * p)));
        co_await NextFrame();
        p += world().time.deltaTime * durationMultiplier * 4.0f;
    }
    if (Text* t = text.Get())
        t->transform().SetLocalScale(Vector3::one() * s);
}

} // namespace vh
