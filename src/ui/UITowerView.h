// The panel of the selected tower: name, level, stats, one or two upgrade buttons, sell with the refund,
// the direction slider of directional towers and the target priority; it keeps to the half of the screen
// away from the tower. In touch mode each button acts on a second tap, the first previews its price.
#pragma once

#include "ui/UI.h"
#include "ui/UIPanel.h"

#include <string>
#include <vector>

namespace vh {

class CanvasGroup;
class Slider;
class Text;
class UnitTower;

class UITowerView : public UIPanel {
public:
    Ref<Transform> thisT;
    static inline UITowerView* instance = nullptr;
    int currentState = 0;
    int currentUpgradeIndex = 0;
    Ref<UnitTower> currentTower;
    Ref<RectTransform> towerPanelRectT;
    float towerPanelPosX = 0.0f;
    Ref<Text> lbTowerName;
    Ref<Text> lbTowerLevel;
    Ref<Text> lbTowerDesp1;
    Ref<Text> lbTowerDesp2;
    Ref<SceneObject> butUpgradeObj1;
    Ref<SceneObject> butUpgradeObj2;
    Ref<SceneObject> butSellObj;
    Ref<SceneObject> butFPSObj;
    UIButton butSell;
    UIButton butUpgrade1;
    UIButton butUpgrade2;
    Ref<CanvasGroup> butUpgrade1Canvas;
    Ref<CanvasGroup> butUpgrade2Canvas;
    Ref<SceneObject> directionControlObj;
    Ref<Slider> sliderDrection;
    Ref<SceneObject> rscPanelObj;
    std::vector<UIObject> rscItemList;
    // Authored: the first cost item, and the button that cycles the target priority with its label.
    Ref<SceneObject> rscItemTemplate;
    Ref<SceneObject> butPriorityObj;
    Ref<Text> lbPriority;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static UITowerView* GetInstance() { return instance; }
    static bool IsOn();
    static void Show(UnitTower* tower);
    static void Hide();
    void _Show(UnitTower* tower);
    void _Hide();

    void OnSellButton();
    void OnHoverSellButton();
    void OnExitSellButton();
    void OnUpgradeButton1() { OnUpgradeButton(0); }
    void OnUpgradeButton2() { OnUpgradeButton(1); }
    void OnHoverUpgradeButton1() { PreviewUpgrade(0); }
    void OnHoverUpgradeButton2() { PreviewUpgrade(1); }
    void OnExitUpgradeButton();
    void OnDirectionSlider();
    void OnFPSButton();
    // Steps the shown tower's target priority to the next kind.
    void OnPriorityButton();
    void OnRemoveTower(UnitTower* tower);

    // Texts for the runner and tests.
    static const char* PriorityName(int priority);
    // "Kills: n    Damage: m" for the tower in this level, on a line of its own.
    static std::string ThisLevelText(UnitTower& tower);

private:
    void UpdateDisplay();
    void OnUpgradeButton(int index);
    void PreviewUpgrade(int index);
    void ShowPrices(const std::vector<int>& values);
    void ClearArmed();
    void ArmUpgrade(int index);
    void WireButtons();

    EventToken upgradingToken_;
    EventToken destroyedToken_;
    EventToken soldToken_;
    EventToken sliderToken_;
};

} // namespace vh
