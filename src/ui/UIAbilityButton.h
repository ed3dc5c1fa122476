// The level's ability bar: one button per ability, the energy bar and text, a tooltip, a cancel button
// while an ability waits for its target, and a cooldown countdown on a used ability's button.
#pragma once

#include "ui/UI.h"
#include "ui/UIPanel.h"

#include <string>
#include <vector>

namespace vh {

class CanvasGroup;
class SaveStore;
class Slider;
class Text;
struct Ability;

class UIAbilityButton : public UIPanel {
public:
    Ref<Slider> energyBar;
    Ref<Text> lbEnergy;
    Ref<SceneObject> lbSelectTargetObj;
    std::vector<UIButton> buttonList;
    Ref<SceneObject> butCancelObj;
    Ref<CanvasGroup> butCancelCanvasG;
    Ref<SceneObject> tooltipObj;
    Ref<CanvasGroup> tooltipCanvasG;
    Ref<Text> lbTooltipName;
    Ref<Text> lbTooltipDesp;
    UIObject tooltipRscItem;
    static inline UIAbilityButton* instance = nullptr;
    int AtomRange = 0;
    int AtomDamage = 0;
    int AtomCooldown = 0;
    int AtomStun = 0;
    int currentButtonID = -1;
    // Authored: the first ability button and the tooltip's cost item.
    Ref<SceneObject> buttonTemplate;
    Ref<SceneObject> tooltipRscItemObj;

    // Where the bought upgrade levels are read; unset, they stay 0. Tests and the app hand one in.
    static inline SaveStore* saveStore = nullptr;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static UIAbilityButton* GetInstance() { return instance; }
    static void Show();
    static void Hide();

    void OnAbilityButton(SceneObject* butObj, int pointerID = -1);
    void OnHoverButton(SceneObject* butObj);
    void OnExitButton(SceneObject* butObj);
    void OnCancelAbilityButton(SceneObject* butObj = nullptr, int pointerID = -1);
    void OnAbilityActivated(Ability* ability);
    void OnNewAbility(Ability* ability);
    void OnAbilitySelectingTarget(bool flag);

    // The Atom upgrade tables, written into the given ability.
    static void ApplyAtomLevels(Ability& ability, int range, int damage, int cooldown, int stun);
    // "1m" above 60 s, else whole seconds rounded up ("13s").
    static std::string CooldownText(float seconds);

private:
    int GetButtonID(SceneObject* butObj) const;
    void ClearTouchArming();
    void ShowTooltip(int index);
    void Wire(UIButton& button, bool hover);
    Routine CooldownRoutine(Ability* ability);

    EventToken activatedToken_, newToken_, selectingToken_;
};

} // namespace vh
