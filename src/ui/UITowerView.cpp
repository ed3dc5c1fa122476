/*
 * Drives the panel of the selected tower through one shared instance pointer, which Awake sets and
 * the static Show, Hide and IsOn go through. _Show stores the tower in currentTower, so the panel
 * counts as open while that is set; UpdateDisplay copies the tower's state into labels and
 * buttons, and Update places the panel every frame. Button and slider callbacks act on that same
 * tower, and tower events refresh or close the panel. In touch mode currentState and
 * currentUpgradeIndex remember which button was tapped first. Awake has to build the buttons
 * before Start wires them.
 */
#include "ui/UITowerView.h"

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "fps/FPSControl.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/LevelStats.h"
#include "ui/UIMainControl.h"
#include "ui/UIMessage.h"
#include "units/UnitTower.h"

#include <cmath>

namespace vh {

namespace {
// Hides a button through its group and leaves the object active. PreviewUpgrade later reads the
// alpha to tell whether the option is on offer, so alpha must stay at exactly 0 or 1.
void SetGroup(CanvasGroup* g, bool on) {
    if (!g)
        return;
    g->alpha = on ? 1.0f : 0.0f;
    g->interactable = on;
    g->blocksRaycasts = on;
}
// Adds the group when the object has none, so SetGroup can work on an upgrade button authored
// without one. An unset reference gives null, which SetGroup ignores.
CanvasGroup* GroupOf(const Ref<SceneObject>& o) {
    SceneObject* obj = o.Get();
    if (!obj)
        return nullptr;
    CanvasGroup* g = obj->GetComponent<CanvasGroup>();
    return g ? g : obj->AddComponent<CanvasGroup>();
}
} // namespace

void UITowerView::Awake() {
    UIPanel::Awake();
    instance = this;
    thisT = &transform();
    if (CanvasGroup* g = canvasGroup.Get())
        g->alpha = 0.0f;
    // The closed panel waits far outside the screen, the same place _Hide sends it to.
    Park({0.0f, 9999.0f});
    butUpgrade1Canvas = GroupOf(butUpgradeObj1);
    butUpgrade2Canvas = GroupOf(butUpgradeObj2);
    butSell = UIButton(butSellObj.Get());
    butUpgrade1 = UIButton(butUpgradeObj1.Get());
    butUpgrade2 = UIButton(butUpgradeObj2.Get());
}

void UITowerView::OnDestroy() {
    // Another view may have taken over the pointer in its own Awake; clearing it without the test
    // would cut that one off.
    if (instance == this)
        instance = nullptr;
}

void UITowerView::OnEnable() {
    // Shows whichever tower is being upgraded, so the open panel gets fresh numbers and a closed
    // one opens.
    upgradingToken_ = Kelvo::onTowerUpgradingE.Subscribe([](UnitTower* t) { Show(t); });
    destroyedToken_ = Kelvo::onTowerDestroyedE.Subscribe([this](UnitTower* t) { OnRemoveTower(t); });
    soldToken_ = Kelvo::onTowerSoldE.Subscribe([this](UnitTower* t) { OnRemoveTower(t); });
    if (Slider* s = sliderDrection.Get())
        sliderToken_ = s->onValueChanged.Subscribe([this](float) { OnDirectionSlider(); });
}

void UITowerView::OnDisable() {
    // OnEnable subscribes anew each time, so the tokens are released here to keep one event from
    // being handled twice.
    upgradingToken_.Reset();
    destroyedToken_.Reset();
    soldToken_.Reset();
    sliderToken_.Reset();
}

// Touch mode is read once for the wiring. Touch buttons get no hover handlers because the first
// tap does the preview in OnSellButton and OnUpgradeButton.
void UITowerView::WireButtons() {
    const bool touch = UIMainControl::InTouchMode();
    auto pressOnly = [](void (UITowerView::*fn)(), UITowerView* self) {
        return [self, fn](SceneObject*, int) { (self->*fn)(); };
    };
    auto hover = [](void (UITowerView::*fn)(), UITowerView* self) {
        return [self, fn](SceneObject*) { (self->*fn)(); };
    };
    if (touch) {
        butSell.SetCallback(nullptr, nullptr, pressOnly(&UITowerView::OnSellButton, this), nullptr);
        butUpgrade1.SetCallback(nullptr, nullptr, pressOnly(&UITowerView::OnUpgradeButton1, this), nullptr);
        butUpgrade2.SetCallback(nullptr, nullptr, pressOnly(&UITowerView::OnUpgradeButton2, this), nullptr);
    } else {
        butSell.SetCallback(hover(&UITowerView::OnHoverSellButton, this), hover(&UITowerView::OnExitSellButton, this),
                            pressOnly(&UITowerView::OnSellButton, this), nullptr);
        butUpgrade1.SetCallback(hover(&UITowerView::OnHoverUpgradeButton1, this),
                                hover(&UITowerView::OnExitUpgradeButton, this),
                                pressOnly(&UITowerView::OnUpgradeButton1, this), nullptr);
        butUpgrade2.SetCallback(hover(&UITowerView::OnHoverUpgradeButton2, this),
                                hover(&UITowerView::OnExitUpgradeButton, this),
                                pressOnly(&UITowerView::OnUpgradeButton2, this), nullptr);
    }
    if (SceneObject* p = butPriorityObj.Get()) {
        // A local wrapper is enough here: unlike the sell and upgrade buttons, no other method
        // needs its label or highlight.
        UIButton priority(p);
        priority.SetCallback(nullptr, nullptr, pressOnly(&UITowerView::OnPriorityButton, this), nullptr);
    }
    if (SceneObject* f = butFPSObj.Get()) {
        UIButton fps(f);
        fps.SetCallback(nullptr, nullptr, pressOnly(&UITowerView::OnFPSButton, this), nullptr);
    }
}

void UITowerView::Start() {
    const std::vector<Rsc>& resources = ResourceManager::GetResourceList();
    for (size_t i = 0; i < resources.size(); ++i) {
        // The authored item serves the first resource and copies serve the others: three resources
        // give the template, Rsc2 and Rsc3. The item order is the resource order, which ShowPrices
        // relies on.
        UIObject item = i == 0 ? UIObject(rscItemTemplate.Get())
                               : UIObject::Clone(rscItemTemplate.Get(), "Rsc" + std::to_string(i + 1));
        if (!item.rootObj)
            break;
        UI::SetIcon(item.imgRoot.Get(), resources[i].icon);
        if (Text* label = item.label.Get())
            label->text = std::to_string(resources[i].value);
        rscItemList.push_back(item);
    }
    Activate(rscPanelObj, false);
    // Taken before Update can move the panel to the other side; Update uses only the sign of this
    // value.
    if (RectTransform* r = towerPanelRectT.Get())
        towerPanelPosX = r->transform().localPosition().x;
    WireButtons();
    UIButton::SetShown(butSell.imgHighlight, false);
    UIButton::SetShown(butUpgrade1.imgHighlight, false);
    UIButton::SetShown(butUpgrade2.imgHighlight, false);
}

bool UITowerView::IsOn() {
    return instance && instance->currentTower;
}

void UITowerView::Show(UnitTower* tower) {
    if (instance)
        instance->_Show(tower);
}

void UITowerView::Hide() {
    if (instance)
        instance->_Hide();
}

// Opens the panel or switches it to another tower; a null tower changes nothing. In touch mode the
// armed button is dropped first, so a tap meant for the former tower can't confirm an action on
// this one.
void UITowerView::_Show(UnitTower* tower) {
    if (!tower)
        return;
    if (UIMainControl::InTouchMode()) {
        ClearArmed();
        Activate(rscPanelObj, false);
    }
    const bool wasClosed = !currentTower;
    currentTower = tower;
    UpdateDisplay();
    isOn = true;
    Park({0.0f, 0.0f});
    // The opening step runs only from the closed state; a switch or refresh just rewrites the
    // contents.
    if (wasClosed)
        ShowOnScreen();
}

void UITowerView::_Hide() {
    if (!sceneObject().activeInHierarchy() || !currentTower)
        return;
    // Cleared before the selection call, so a nested _Hide from there would stop at the check
    // above.
    currentTower = nullptr;
    GameControl::SelectTower(nullptr);
    HideAndPark({0.0f, 9999.0f});
}

// What the tower has done in this level, from the level's statistics.
std::string UITowerView::ThisLevelText(UnitTower& tower) {
    const int id = tower.sceneObject().GetInstanceID();
    // Lines are matched by instance id. Adding 0.5 before the cast rounds to the nearest whole
    // number: 12.4 gives 12 and 12.6 gives 13. A tower without a line gets zeros.
    for (const LevelStats::TowerLine& line : LevelStats::Of(tower.world()).towers)
        if (line.id == id)
            return "\nKills: " + std::to_string(line.kills) +
                   "    Damage: " + std::to_string(static_cast<int>(line.damage + 0.5f));
    return "\nKills: 0    Damage: 0";
}

// The position in the table is the numeric priority, and values outside 0 to 4 read as Random.
// OnPriorityButton wraps at the same 5, so the table, this bound and that modulus have to change
// together.
const char* UITowerView::PriorityName(int priority) {
    static const char* names[] = {"Nearest", "Weakest", "Toughest", "First", "Random"};
    return priority >= 0 && priority < 5 ? names[priority] : "Random";
}

// Rewrites the whole panel from currentTower and is safe to repeat. Unset labels are skipped one
// by one.
void UITowerView::UpdateDisplay() {
    UnitTower* tower = currentTower.Get();
    if (!tower)
        return;
    if (Text* t = lbTowerName.Get())
        t->text = tower->unitName;
    if (Text* t = lbTowerLevel.Get())
        t->text = "lvl" + std::to_string(tower->GetLevel());
    if (Text* t = lbTowerDesp1.Get())
        t->text = tower->GetDespStats() + ThisLevelText(*tower);
    if (Text* t = lbTowerDesp2.Get())
        t->text = tower->desp;
    if (Slider* s = sliderDrection.Get())
        s->SetValueWithoutNotify(tower->dirScanAngle);
    Activate(directionControlObj, tower->directionalTargeting);
    // The number of options decides the buttons: 0 hides both, 1 shows the first, 2 shows both.
    const int n = tower->ReadyToBeUpgrade();
    SetGroup(butUpgrade1Canvas.Get(), n >= 1);
    SetGroup(butUpgrade2Canvas.Get(), n >= 2);
    Activate(butSellObj, tower->canBeSold);
    if (Text* label = butSell.label.Get()) {
        std::vector<int> value = tower->GetValue();
        // The label has room for the first resource only; ShowPrices lists the full refund.
        label->text = "Sell " + std::to_string(value.empty() ? 0 : value[0]);
    }
    // Each option shows its own price; with two options both labels are written so none keeps the
    // price of the tower shown before.
    for (int i = 0; i < 2; ++i) {
        Text* label = (i == 0 ? butUpgrade1 : butUpgrade2).label.Get();
        if (!label || i >= n)
            continue;
        std::vector<int> cost = tower->GetCost(i);
        label->text = "Upgrade " + std::to_string(cost.empty() ? 0 : cost[0]);
    }
    // A tower-bound weapon needs the tower to name one the level holds.
    const bool fps = FPSControl::ActiveInScene() && !tower->disableFPS &&
                     !(FPSControl::UseTowerWeapon() && tower->FPSWeaponID == -1) &&
                     FPSControl::IsIDAvailable(tower->FPSWeaponID);
    Activate(butFPSObj, fps);
    const bool canAim =
        tower->type == _TowerType::Turret || tower->type == _TowerType::AOE || tower->type == _TowerType::Support;
    Activate(butPriorityObj, canAim && tower->type == _TowerType::Turret);
    if (Text* t = lbPriority.Get())
        t->text = std::string("Target: ") + PriorityName(static_cast<int>(tower->targetPriority));
}

void UITowerView::Update() {
    UnitTower* tower = currentTower.Get();
    if (!tower)
        return;
    if (Camera* cam = Camera::main(world())) {
        Vector3 screen = cam->WorldToScreenPoint(tower->transform().position());
        if (Transform* panel = towerPanelRectT ? &towerPanelRectT->transform() : nullptr) {
            Vector3 local = panel->localPosition();
            // The distance from the middle is the panel's current place, so a panel placed across an upright
            // screen (at the middle) stays there; the side is the one away from the tower.
            const float away = towerPanelPosX < 0.0f ? -std::abs(local.x) : std::abs(local.x);
            // Working from the magnitude keeps the result steady from frame to frame. With an
            // authored x of 300 and a screen 1920 wide, a tower at 1200 is past 960 and puts the
            // panel at -300; a tower at 500 puts it at 300.
            local.x = screen.x > static_cast<float>(world().input.screenWidth / 2) ? -away : away;
            local.z = 0.0f;
            panel->SetLocalPosition(local);
        }
    }
}

// State 0 means nothing is armed, 1 the sell button, 2 an upgrade button. currentUpgradeIndex is
// left alone since it counts only in state 2.
void UITowerView::ClearArmed() {
    currentState = 0;
    UIButton::SetShown(butSell.imgHighlight, false);
    UIButton::SetShown(butUpgrade1.imgHighlight, false);
    UIButton::SetShown(butUpgrade2.imgHighlight, false);
}

// Moves the preview and highlight to one upgrade button; the caller has already set currentState
// to 2.
void UITowerView::ArmUpgrade(int index) {
    UIButton::SetShown(butSell.imgHighlight, false);
    PreviewUpgrade(index);
    currentUpgradeIndex = index;
    UIButton::SetShown(butUpgrade1.imgHighlight, index == 0);
    UIButton::SetShown(butUpgrade2.imgHighlight, index == 1);
}

void UITowerView::ShowPrices(const std::vector<int>& values) {
    for (size_t i = 0; i < rscItemList.size(); ++i) {
        // Items past the end of the list show 0, so no figure from an earlier preview remains:
        // {50} with two items reads 50 and 0.
        if (Text* label = rscItemList[i].label.Get())
            label->text = std::to_string(i < values.size() ? values[i] : 0);
    }
    Activate(rscPanelObj, true);
}

void UITowerView::OnHoverSellButton() {
    if (UnitTower* tower = currentTower.Get())
        ShowPrices(tower->GetValue());
}

void UITowerView::OnExitSellButton() {
    Activate(rscPanelObj, false);
}

void UITowerView::OnExitUpgradeButton() {
    Activate(rscPanelObj, false);
}

void UITowerView::PreviewUpgrade(int index) {
    UnitTower* tower = currentTower.Get();
    if (!tower)
        return;
    CanvasGroup* g = (index == 0 ? butUpgrade1Canvas : butUpgrade2Canvas).Get();
    // A button hidden by SetGroup has alpha 0 and no option behind it, so no cost is asked for.
    if (g && g->alpha < 1.0f)
        return;
    ShowPrices(tower->GetCost(index));
}

void UITowerView::OnSellButton() {
    if (UIMainControl::InTouchMode()) {
        // Copied first because ClearArmed resets currentState to 0, which would make each tap look
        // like the first.
        const int previous = currentState;
        ClearArmed();
        if (previous != 1) {
            OnHoverSellButton();
            currentState = 1;
            UIButton::SetShown(butSell.imgHighlight, true);
            return;
        }
        Activate(rscPanelObj, false);
    }
    UnitTower* tower = currentTower.Get();
    if (tower && tower->canBeSold)
        tower->UnBuild();
    // The sold event may already have closed the panel through OnRemoveTower; _Hide then returns
    // early.
    _Hide();
}

// In touch mode a tap arms and a second tap on the same button upgrades. Tapping button 1, then 2,
// then 2 again previews option 0, previews option 1 and upgrades with index 1. Outside touch mode
// the press upgrades at once.
void UITowerView::OnUpgradeButton(int index) {
    if (UIMainControl::InTouchMode()) {
        if (currentState != 2) {
            currentState = 2;
            ArmUpgrade(index);
            return;
        }
        if (currentUpgradeIndex != index) {
            ArmUpgrade(index);
            return;
        }
        ClearArmed();
        Activate(rscPanelObj, false);
    }
    UnitTower* tower = currentTower.Get();
    if (!tower)
        return;
    std::string msg = tower->Upgrade(index);
    // A non-empty result is text for the player; an empty one leaves nothing to report.
    if (!msg.empty())
        UIMessage::DisplayMessage(msg);
}

void UITowerView::OnDirectionSlider() {
    UnitTower* tower = currentTower.Get();
    Slider* s = sliderDrection.Get();
    // The cast drops the fraction, so 89.9 is passed on as 89.
    if (tower && s)
        tower->ChangeScanAngle(static_cast<int>(s->value));
}

void UITowerView::OnFPSButton() {
    // The tower is handed over first, because _Hide empties currentTower.
    FPSControl::Show(currentTower.Get());
    _Hide();
}

void UITowerView::OnPriorityButton() {
    UnitTower* tower = currentTower.Get();
    if (!tower)
        return;
    // Steps through 0 to 4 and wraps: 4 becomes 0, so Random is followed by Nearest.
    tower->targetPriority = static_cast<_TargetPriority>((static_cast<int>(tower->targetPriority) + 1) % 5);
    UpdateDisplay();
}

void UITowerView::OnRemoveTower(UnitTower* tower) {
    // Removal events arrive for other towers too; only the shown one closes the panel.
    if (tower && currentTower.Get() == tower)
        _Hide();
}

} // namespace vh
