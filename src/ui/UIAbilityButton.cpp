/*
 * Runs the ability bar: one button per ability, with tooltip, energy display, cooldown countdown
 * and a cancel button. Awake reads the saved levels, and Start applies them to the first ability
 * and builds buttonList in the manager's order, so a button's position doubles as the ability
 * index for tooltips, selection and cooldowns. A press asks AbilityManager to select the ability;
 * the manager's events then come back to show the cancel button or to start a countdown routine.
 * In touch mode the first tap only arms a button and the second one selects it.
 */
#include "ui/UIAbilityButton.h"

#include "core/Kelvo.h"
#include "platform/Log.h"
#include "platform/NumberFormat.h"
#include "platform/SceneObject.h"
#include "platform/store/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "powers/Ability.h"
#include "powers/AbilityManager.h"
#include "ui/CameraControl.h"
#include "ui/UIMainControl.h"
#include "ui/UIMessage.h"

#include <cmath>

namespace vh {

// Each level is a direct index into its table and the four stats are independent. Range 2 gives a
// radius of 4.92, damage 3 gives 950 to 1000, and cooldown 5 gives 42 seconds instead of the 120
// at level 0.
void UIAbilityButton::ApplyAtomLevels(Ability& ability, int range, int damage, int cooldown, int stun) {
    static const float radius[] = {4.0f, 4.4f, 4.92f, 5.4f, 6.0f, 6.6f};
    static const float cd[] = {120.0f, 108.0f, 96.0f, 78.0f, 60.0f, 42.0f};
    static const float stunChance[] = {0.0f, 0.1f, 0.25f, 0.4f, 0.55f, 0.7f};
    static const float damageMin[] = {90, 300, 540, 950, 1500, 2200, 2950, 3800, 4760, 5800, 7000};
    static const float damageMax[] = {110, 350, 590, 1000, 1600, 2300, 3050, 3900, 4860, 5900, 7100};
    // A level outside a table leaves that stat as authored.
    if (range >= 0 && range <= 5)
        ability.aoeRadius = radius[range];
    if (cooldown >= 0 && cooldown <= 5)
        ability.cooldown = cd[cooldown];
    if (stun >= 0 && stun <= 5)
        ability.effect.stunChance = stunChance[stun];
    if (damage >= 0 && damage <= 10) {
        ability.effect.damageMin = damageMin[damage];
        ability.effect.damageMax = damageMax[damage];
    }
}

// Exactly 60 still reads "60s", while 61 and 119 both read "1m". Seconds round up, so 0.2 shows
// "1s" and the label does not reach zero while time remains.
std::string UIAbilityButton::CooldownText(float seconds) {
    if (seconds > 60.0f)
        return std::to_string(static_cast<int>(std::floor(seconds / 60.0f))) + "m";
    return std::to_string(static_cast<int>(std::ceil(seconds))) + "s";
}

void UIAbilityButton::Awake() {
    // The range key alone decides whether any level is read. A key that fails to load leaves its
    // member at the value it already had.
    if (SaveStore* store = saveStore; store && store->Exists("AtomRange")) {
        auto load = [store](const char* key, int& out) {
            if (auto v = store->LoadInt(key); !v.IsError())
                out = v.Value();
        };
        load("AtomRange", AtomRange);
        load("AtomDamage", AtomDamage);
        load("AtomCooldown", AtomCooldown);
        load("AtomStun", AtomStun);
    }
    UIPanel::Awake();
    instance = this;
    if (SceneObject* tip = tooltipObj.Get()) {
        CanvasGroup* g = tip->GetComponent<CanvasGroup>();
        tooltipCanvasG = g ? g : tip->AddComponent<CanvasGroup>();
        tooltipCanvasG->alpha = 0.0f;
    }
    Park({0.0f, 0.0f});
    isOn = true;
}

void UIAbilityButton::OnDestroy() {
    // The check keeps a panel that is destroyed late from clearing the pointer of one that awoke
    // after it.
    if (instance == this)
        instance = nullptr;
}

void UIAbilityButton::OnEnable() {
    activatedToken_ = Kelvo::onAbilityActivatedE.Subscribe([this](Ability* a) { OnAbilityActivated(a); });
    newToken_ = Kelvo::onNewAbilityE.Subscribe([this](Ability* a) { OnNewAbility(a); });
    selectingToken_ = Kelvo::onAbilitySelectingTargetE.Subscribe([this](bool f) { OnAbilitySelectingTarget(f); });
}

void UIAbilityButton::OnDisable() {
    activatedToken_.Reset();
    newToken_.Reset();
    selectingToken_.Reset();
}

// The callbacks capture this panel, so the buttons must not call them after it is gone. Without
// hover the enter and exit slots are null, and the tooltip is opened by the tap instead.
void UIAbilityButton::Wire(UIButton& button, bool hover) {
    auto press = [this](SceneObject* o, int pointer) { OnAbilityButton(o, pointer); };
    if (hover)
        button.SetCallback([this](SceneObject* o) { OnHoverButton(o); }, [this](SceneObject* o) { OnExitButton(o); },
                           press, nullptr);
    else
        button.SetCallback(nullptr, nullptr, press, nullptr);
}

void UIAbilityButton::Start() {
    std::vector<Ability*> abilities = AbilityManager::GetAbilityList();
    if (!AbilityManager::IsOn() || abilities.empty()) {
        sceneObject().SetActive(false);
        return;
    }
    // Only the first ability in the list receives the saved levels; the others keep their authored
    // stats.
    ApplyAtomLevels(*abilities.front(), AtomRange, AtomDamage, AtomCooldown, AtomStun);
    const bool touch = UIMainControl::InTouchMode();
    for (size_t i = 0; i < abilities.size(); ++i) {
        // The template itself serves as the first button and the rest are copies of it, so the
        // second is named "AbilityButton2". Text, highlight and callbacks are therefore set again
        // for each copy.
        UIButton button = i == 0 ? UIButton(buttonTemplate.Get())
                                 : UIButton::Clone(buttonTemplate.Get(), "AbilityButton" + std::to_string(i + 1));
        if (!button.rootObj)
            break;
        UI::SetIcon(button.imgIcon.Get(), abilities[i]->icon);
        UIButton::SetShown(button.imgHighlight, false);
        // Only a positive count is shown; zero and negative values give an empty label.
        if (Text* label = button.label.Get())
            label->text = abilities[i]->usedRemained > 0 ? std::to_string(abilities[i]->usedRemained) : "";
        if (Text* name = button.labelAlt.Get())
            name->text = abilities[i]->name;
        Wire(button, !touch);
        buttonList.push_back(button);
    }
    tooltipRscItem = UIObject(tooltipRscItemObj.Get());
    if (SceneObject* cancel = butCancelObj.Get()) {
        CanvasGroup* g = cancel->GetComponent<CanvasGroup>();
        butCancelCanvasG = g ? g : cancel->AddComponent<CanvasGroup>();
        // Puts the cancel button and the target hint into their hidden state through the same path
        // the event uses.
        OnAbilitySelectingTarget(false);
        UIObject(cancel).SetCallback(
            nullptr, nullptr, [this](SceneObject* o, int pointer) { OnCancelAbilityButton(o, pointer); }, nullptr);
    }
    if (SceneObject* tip = tooltipObj.Get())
        tip->SetActive(false);
}

void UIAbilityButton::Update() {
    const float energy = AbilityManager::GetEnergy();
    const float full = AbilityManager::GetEnergyFull();
    if (Slider* s = energyBar.Get())
        s->SetValueWithoutNotify(full > 0.0f ? energy / full : 0.0f);
    if (Text* t = lbEnergy.Get())
        t->text = FormatFixed(energy, 0) + "/" + FormatFixed(full, 0);
}

int UIAbilityButton::GetButtonID(SceneObject* butObj) const {
    for (size_t i = 0; i < buttonList.size(); ++i) {
        if (buttonList[i].rootObj.Get() == butObj)
            return static_cast<int>(i);
    }
    return 0;
}

void UIAbilityButton::ShowTooltip(int index) {
    std::vector<Ability*> abilities = AbilityManager::GetAbilityList();
    if (index < 0 || index >= static_cast<int>(abilities.size()))
        return;
    Ability* a = abilities[index];
    if (Text* t = lbTooltipName.Get())
        t->text = a->name;
    if (Text* t = lbTooltipDesp.Get())
        t->text = a->GetDesp();
    if (Text* t = tooltipRscItem.label.Get())
        t->text = FormatFixed(a->GetCost(), 0);
    // Awake made the tooltip fully transparent, so activating the object alone would not make it
    // visible.
    if (CanvasGroup* g = tooltipCanvasG.Get())
        g->alpha = 1.0f;
    if (SceneObject* tip = tooltipObj.Get())
        tip->SetActive(true);
}

void UIAbilityButton::OnHoverButton(SceneObject* butObj) {
    ShowTooltip(GetButtonID(butObj));
}

void UIAbilityButton::OnExitButton(SceneObject*) {
    if (SceneObject* tip = tooltipObj.Get())
        tip->SetActive(false);
}

// Undoes everything a first tap set up. The range test is needed because -1 stands for no armed
// button.
void UIAbilityButton::ClearTouchArming() {
    OnAbilitySelectingTarget(false);
    if (currentButtonID >= 0 && currentButtonID < static_cast<int>(buttonList.size()))
        UIButton::SetShown(buttonList[currentButtonID].imgHighlight, false);
    currentButtonID = -1;
    if (SceneObject* tip = tooltipObj.Get())
        tip->SetActive(false);
}

void UIAbilityButton::OnAbilityButton(SceneObject* butObj, int pointerID) {
    const int index = GetButtonID(butObj);
    // Panning stays off while a button is armed or a target is being chosen. It returns on cancel,
    // on activation or when the selection is refused, so a new way out of this state must restore
    // it too.
    CameraControl::SetTouchPanEnabled(false);
    Log::Info("TAP");
    if (UIMainControl::InTouchMode()) {
        if (currentButtonID >= 0 && currentButtonID < static_cast<int>(buttonList.size()))
            UIButton::SetShown(buttonList[currentButtonID].imgHighlight, false);
        // With button 0 armed, a tap on 2 moves the highlight to 2 and returns; a second tap on 2
        // falls through to the selection below.
        if (currentButtonID != index) {
            // The cancel button is switched on directly, not through OnAbilitySelectingTarget,
            // because that would also show the target hint before any ability is selected.
            if (CanvasGroup* g = butCancelCanvasG.Get()) {
                g->alpha = 1.0f;
                g->interactable = true;
                g->blocksRaycasts = true;
            }
            currentButtonID = index;
            if (index < static_cast<int>(buttonList.size()))
                UIButton::SetShown(buttonList[index].imgHighlight, true);
            ShowTooltip(index);
            return;
        }
        // Disarming comes before the selection, so that a cancel button shown in response to the
        // selection is not hidden again.
        ClearTouchArming();
    }
    std::string msg = AbilityManager::SelectAbility(index, pointerID);
    if (!msg.empty()) {
        UIMessage::DisplayMessage(msg);
        // A refused press casts nothing, so the camera gets its one-finger pan back.
        CameraControl::SetTouchPanEnabled(true);
    }
}

void UIAbilityButton::OnCancelAbilityButton(SceneObject*, int) {
    AbilityManager::ExitSelectingTargetMode();
    Log::Info("DIS TAB33");
    CameraControl::SetTouchPanEnabled(true);
    ClearTouchArming();
}

void UIAbilityButton::OnAbilitySelectingTarget(bool flag) {
    // The object stays active and is hidden by its group. Alpha alone would leave an invisible
    // button that still catches clicks, so the other two flags must follow it.
    if (CanvasGroup* g = butCancelCanvasG.Get()) {
        g->alpha = flag ? 1.0f : 0.0f;
        g->interactable = flag;
        g->blocksRaycasts = flag;
    }
    if (SceneObject* hint = lbSelectTargetObj.Get())
        hint->SetActive(flag);
}

void UIAbilityButton::OnAbilityActivated(Ability* ability) {
    Log::Info("DIS TAB");
    // Runs before the null check, so the camera gets its pan back even when no ability is passed.
    CameraControl::SetTouchPanEnabled(true);
    if (ability)
        StartRoutine(CooldownRoutine(ability));
}

Routine UIAbilityButton::CooldownRoutine(Ability* ability) {
    const int index = AbilityManager::GetAbilityIndex(ability);
    if (index < 0 || index >= static_cast<int>(buttonList.size()))
        co_return;
    // A copy, not a reference: OnNewAbility may grow buttonList while this routine waits, which
    // could move its elements.
    UIButton button = buttonList[index];
    if (Text* label = button.label.Get(); label && ability->usedRemained >= 0)
        label->text = std::to_string(ability->usedRemained);
    if (Button* b = button.button.Get())
        b->interactable = false;
    // With no uses left the button stays disabled and keeps showing 0. A negative count is not
    // treated as used up and goes on to the countdown.
    if (ability->usedRemained == 0)
        co_return;
    // Reads the remaining time again every 0.05 seconds, so the label follows any change the
    // manager makes. Once it reaches zero, the use count or an empty text replaces the time and
    // the button can be pressed again.
    while (true) {
        // The manager keeps the cooldown; the ability record may be a copy of it.
        const float cd = AbilityManager::GetAbilityCurrentCD(index);
        if (cd <= 0.0f) {
            if (Text* label = button.label.Get())
                label->text = ability->usedRemained > 0 ? std::to_string(ability->usedRemained) : "";
            if (Button* b = button.button.Get())
                b->interactable = true;
            co_return;
        }
        if (Text* label = button.label.Get())
            label->text = CooldownText(cd);
        co_await WaitSeconds(0.05f);
    }
}

void UIAbilityButton::OnNewAbility(Ability* ability) {
    if (!ability || buttonList.empty())
        return;
    // The new button is copied from the first one, so nothing is added while the bar is empty.
    // With three buttons present it becomes "AbilityButton4" and takes index 3.
    UIButton button =
        UIButton::Clone(buttonList.front().rootObj.Get(), "AbilityButton" + std::to_string(buttonList.size() + 1));
    if (!button.rootObj)
        return;
    UI::SetIcon(button.imgIcon.Get(), ability->icon);
    if (Text* label = button.label.Get())
        label->text = ability->usedRemained > 0 ? std::to_string(ability->usedRemained) : "";
    if (Text* name = button.labelAlt.Get())
        name->text = ability->name;
    Wire(button, true);
    buttonList.push_back(button);
}

// Does nothing when no panel exists or its object is inactive, as after Start found no abilities.
void UIAbilityButton::Show() {
    if (instance && instance->sceneObject().activeInHierarchy())
        instance->ShowOnScreen();
}

void UIAbilityButton::Hide() {
    if (instance && instance->sceneObject().activeInHierarchy())
        instance->HideAndPark();
}

} // namespace vh
