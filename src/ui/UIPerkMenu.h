// The perk menu: a grid of perk items with the selected perk's details, cost and a purchase button.
#pragma once

#include "ui/UI.h"
#include "ui/UIPanel.h"

#include <vector>

namespace vh {

class GridLayoutGroup;
class Text;

class UIPerkItem : public UIButton {
public:
    int perkID = -1;
    Ref<SceneObject> selectHighlight;
    Ref<SceneObject> purchasedHighlight;
    Ref<SceneObject> unavailableHighlight;
    Ref<SceneObject> connector;
    Ref<SceneObject> connectorBG;

    UIPerkItem() = default;
    explicit UIPerkItem(SceneObject* obj);
    void Init() override;
    static UIPerkItem Clone(SceneObject* srcObj, const std::string& name = "", Vector3 posOffset = {});
};

class UIPerkMenu : public UIPanel {
public:
    bool manuallySetupItem = false;
    std::vector<UIPerkItem> perkItemList;
    int selectID = 0;
    Ref<Text> lbPerkName;
    Ref<Text> lbPerkDesp;
    Ref<Text> lbPerkReq;
    std::vector<UIObject> rscItemList;
    Ref<SceneObject> rscRootObj;
    Ref<Text> lbPerkPoint;
    UIButton butPurchase;
    Ref<SceneObject> butCloseObj;
    static inline UIPerkMenu* instance = nullptr;
    Ref<GridLayoutGroup> layoutGroup;
    // Authored: the first perk item, the first cost item, the purchase button and the authored items
    // when they are set up by hand.
    Ref<SceneObject> perkItemTemplate;
    Ref<SceneObject> rscItemTemplate;
    Ref<SceneObject> butPurchaseObj;
    std::vector<Ref<SceneObject>> manualItemObjs;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Show();
    static void Hide();
    static bool IsOn();
    static void DisableCloseButton();
    void _Show();
    void _Hide();

    void OnPerkItem(SceneObject* butObj, int pointerID);
    void OnPurchaseButton();
    void OnCloseButton();

    // Rows of a grid holding `count` items in `columns` columns.
    static int RowCount(int count, int columns);

private:
    void UpdateItemStates();
    void UpdateDisplay();
    bool setUp_ = false;
};

} // namespace vh
