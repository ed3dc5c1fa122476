// The level's build bar: one button per buildable tower, opened for a tapped build point with only the
// towers allowed there (in a row or around the point), a tooltip with the cost per resource, two taps to
// build in touch mode, and in drag-and-drop mode a bar that stays shown with a cancel button.
#pragma once

#include "building/BuildManager.h"
#include "platform/render/UiDrawList.h"
#include "ui/UI.h"
#include "ui/UIPanel.h"
#include "ui/UpgradeLevels.h"

#include <optional>
#include <vector>

namespace vh {

class CanvasGroup;
class LevelProgressStore;
class SaveStore;
class LayoutGroup;
class RectTransform;
class Text;

class UIBuildButton : public UIPanel {
public:
    Ref<LayoutGroup> layoutGroup;
    std::vector<UIButton> buttonList;
    std::vector<UIButton> activeButtonList;
    Ref<SceneObject> butCancelObj;
    Ref<CanvasGroup> butCancelCanvasG;
    std::optional<BuildInfo> buildInfo;
    Ref<SceneObject> tooltipObj;
    Ref<CanvasGroup> tooltipCanvasG;
    Ref<Text> lbTooltipName;
    Ref<Text> lbTooltipDesp;
    std::vector<UIObject> tooltipRscItemList;
    int numUnlock = 0;
    static inline UIBuildButton* instance = nullptr;
    int currentButtonID = -1;
    Ref<Transform> piePosDummyT;

    std::vector<UnitTower*> TowerDbList;
    // The bought upgrade levels, named by UpgradeLevels::kTowerKeys, read when the bar is created.
    UpgradeLevels::TowerLevels upgradeLevels{};
    // Where the bought levels and the campaign's progress are read; unset, levels stay 0 and no level
    // counts as endless. The app hands its stores in.
    static inline SaveStore* saveStore = nullptr;
    static inline LevelProgressStore* progressStore = nullptr;

    // Authored: the first build button and the first cost item of the tooltip.
    Ref<SceneObject> buttonTemplate;
    Ref<SceneObject> tooltipRscTemplate;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static UIBuildButton* GetInstance() { return instance; }
    static void Show(const std::optional<BuildInfo>& bInfo);
    static void Hide();
    static bool IsOn();

    void OnTowerButton(SceneObject* butObj, int pointerID);
    void OnHoverButton(SceneObject* butObj);
    void OnExitButton(SceneObject* butObj);
    int GetButtonID(SceneObject* butObj) const;
    void OnCancelBuildButton() {}
    void OnNewBuildableTower(UnitTower* tower);
    void OnDragNDrop(bool flag);
    void UpdateActiveBuildButtonList();
    static std::vector<Vector3> GetPieMenuPos(int num, Vector3 screenPos, float cutoff, float size);
    // Keeps a pie of buttons of `button` size readable inside `canvas`: returns the scale at which neighbours
    // stop overlapping (never below 0.55) and moves the whole ring inside the canvas edges.
    static float FitPieOnScreen(std::vector<Vector3>& points, Vector2 button, Vector2 canvas);
    // The same inside an area of the canvas (canvas units, from the bottom-left corner).
    static float FitPieOnScreen(std::vector<Vector3>& points, Vector2 button, const UiRect& area);
    // Moves a ring fitted into `area` (buttons of `button` size) as one piece by the shortest step that keeps
    // every button inside the area and off every rect of `controls`, and if it can, off `spot` too. Where no
    // step clears the controls the ring stays where the fit left it. True when it covers no control.
    static bool KeepPieClear(std::vector<Vector3>& points, Vector2 button, const UiRect& area,
                             const std::vector<UiRect>& controls, const UiRect& spot);
    // The ring of `num` buttons around a canvas point, fitted into `area` and clear of `controls`: its open side
    // turns towards what it would cover (below first, then the nearest turns) and the ring steps aside only as
    // far as it must. Returns the buttons' scale.
    static float PlacePie(std::vector<Vector3>& points, int num, Vector3 spot, Vector2 button, const UiRect& area,
                          const std::vector<UiRect>& controls);
    // The canvas area the ring keeps inside: the screen under the top bar.
    UiRect PieArea() const;
    // What the player needs in sight while choosing (the bars, the next wave's list, the abilities), in canvas
    // units.
    std::vector<UiRect> PieKeepClear() const;
    void ShowTooltip(UnitTower* tower);
    void PlaceTooltipAboveBar(SceneObject& tip);
    // Upright, or beside a ring of buttons: the lowest place clear of the bars, the spot and the ring.
    void PlaceTooltipClear(RectTransform& tipRect);
    void HideTooltip();
    void ClearTouchModeButton();
    // Writes the bought levels into the tower database's first stat blocks.
    void GetTowerUpdate();
    // The number in the last unlocked campaign level's name ("Level 12" → 12), -1 without one.
    int CheckLevelComplete() const;
    // Towers withheld at the end of an endless level's build list, by campaign progress.
    static int NumUnlockFor(int levelsComplete, int current);

    void _Show(const std::optional<BuildInfo>& bInfo);
    void _Hide();

private:
    void Wire(UIButton& button, bool hover);
    void SetHighlight(int id, bool on);
    // Each button shows its tower's price, dimmed while the player cannot pay it. Prices are read again
    // when the bar opens (perks change them); a payment or a gain only compares.
    void RefreshPrices(bool readPrices = true);

    EventToken newTowerToken_;
    EventToken dragToken_;
    EventToken resourceToken_;
    std::vector<std::vector<int>> prices_;
    bool started_ = false;
    // The tooltip's authored place, taken the first time it shows.
    Vector2 tooltipPlace_;
    bool tooltipPlaceKnown_ = false;
    // The screen's shape the tooltip was last placed for.
    bool tooltipUpright_ = false;
};

} // namespace vh
