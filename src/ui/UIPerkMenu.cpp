/*
 * Fills a grid with perk items, cloned from a template or set up by hand, and a row with one cost
 * label per resource, then draws both from what PerkManager answers. A press on an item moves
 * selectID and redraws the details; a press on the purchase button redraws only after the purchase
 * went through. UpdateItemStates handles the highlights of the whole grid, UpdateDisplay the
 * points and the selected perk. Both work on the lists that Start fills.
 */
#include "ui/UIPerkMenu.h"

#include "core/ResourceManager.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "powers/Perk.h"
#include "powers/PerkManager.h"
#include "ui/UIMainControl.h"
#include "ui/UIMessage.h"

namespace vh {

UIPerkItem::UIPerkItem(SceneObject* obj) {
    rootObj = obj;
    Init();
}

void UIPerkItem::Init() {
    UIButton::Init();
    SceneObject* root = rootObj.Get();
    if (!root)
        return;
    selectHighlight = Child("SelectHighlight");
    purchasedHighlight = Child("PurchasedHighlight");
    unavailableHighlight = Child("UnavailableHighlight");
    connector = Child("Connector");
    connectorBG = Child("ConnectorBG");
    Activate(selectHighlight, false);
    // Connecting lines sit behind every item: they move up to the items' parent.
    if (connector && connectorBG) {
        // The connector goes under its background first, so that moving the background to the
        // items' parent takes both along.
        connector->transform().SetParent(&connectorBG->transform(), true);
        if (Transform* parent = root->transform().parent()) {
            connectorBG->transform().SetParent(parent, true);
            connectorBG->transform().SetAsFirstSibling();
        }
        Activate(connector, false);
    }
}

UIPerkItem UIPerkItem::Clone(SceneObject* srcObj, const std::string& name, Vector3 posOffset) {
    return UIPerkItem(UI::Clone(srcObj, name, posOffset));
}

// Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, 6 items give 8 / 3 = 2. Without a
// positive column count each item gets its own row, which also keeps the division from a zero
// divisor.
int UIPerkMenu::RowCount(int count, int columns) {
    if (columns <= 0)
        return count;
    return (count + columns - 1) / columns;
}

void UIPerkMenu::Awake() {
    UIPanel::Awake();
    instance = this;
    if (CanvasGroup* g = canvasGroup.Get())
        g->alpha = 0.0f;
}

void UIPerkMenu::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void UIPerkMenu::Start() {
    // Lets _Show refresh the contents from now on. A show that came before Start only brought the
    // panel on screen; the two updates at the end of Start fill it in.
    setUp_ = true;
    std::vector<Perk*> perks = PerkManager::GetPerkList();
    if (!manuallySetupItem) {
        for (size_t i = 0; i < perks.size(); ++i) {
            // The template itself serves as the first item and the others are clones of it, so the
            // names given start at "PerkButton2" for i = 1.
            UIPerkItem item = i == 0 ? UIPerkItem(perkItemTemplate.Get())
                                     : UIPerkItem::Clone(perkItemTemplate.Get(), "PerkButton" + std::to_string(i + 1));
            if (!item.rootObj)
                break;
            UI::SetIcon(item.imgIcon.Get(), perks[i]->icon);
            if (Text* label = item.label.Get())
                label->text = perks[i]->name;
            item.perkID = perks[i]->ID;
            perkItemList.push_back(item);
        }
        if (perks.empty())
            Activate(perkItemTemplate, false);
        GridLayoutGroup* grid = layoutGroup.Get();
        RectTransform* gridRect = grid ? GetRectTransform(grid->sceneObject()) : nullptr;
        if (grid && gridRect) {
            const int rows = RowCount(static_cast<int>(perkItemList.size()), grid->constraintCount);
            // Each row counts one cell and one spacing, plus the top padding once: 3 rows of
            // height 100 with spacing 10 and padding 5 make 300 + 30 + 5 = 335.
            gridRect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                                rows * grid->cellSize.y + rows * grid->spacing.y +
                                                    static_cast<float>(grid->padding.top));
        }
    } else {
        for (const Ref<SceneObject>& o : manualItemObjs)
            perkItemList.emplace_back(o.Get());
    }
    for (size_t i = 0; i < perkItemList.size(); ++i) {
        // Lights the first item to match selectID, which starts at 0.
        Activate(perkItemList[i].selectHighlight, i == 0);
        perkItemList[i].SetCallback(
            nullptr, nullptr, [this](SceneObject* o, int pointer) { OnPerkItem(o, pointer); }, nullptr);
    }
    const std::vector<Rsc>& resources = ResourceManager::GetResourceList();
    // Cost items follow the order of the resource list; UpdateDisplay relies on it when it puts
    // cost[i] into item i.
    for (size_t i = 0; i < resources.size(); ++i) {
        UIObject item = i == 0 ? UIObject(rscItemTemplate.Get())
                               : UIObject::Clone(rscItemTemplate.Get(), "Rsc" + std::to_string(i + 1));
        if (!item.rootObj)
            break;
        UI::SetIcon(item.imgIcon.Get(), resources[i].icon);
        if (Text* label = item.label.Get())
            label->text.clear();
        rscItemList.push_back(item);
    }
    // The parent of the first cost item is what UpdateDisplay switches to show or hide the cost.
    if (!rscItemList.empty() && rscItemList.front().rootT)
        if (Transform* parent = rscItemList.front().rootT->parent())
            rscRootObj = &parent->sceneObject();
    butPurchase = UIButton(butPurchaseObj.Get());
    butPurchase.SetCallback(
        nullptr, nullptr, [this](SceneObject*, int) { OnPurchaseButton(); }, nullptr);
    if (SceneObject* close = butCloseObj.Get())
        UIObject(close).SetCallback(
            nullptr, nullptr, [this](SceneObject*, int) { OnCloseButton(); }, nullptr);
    UpdateItemStates();
    UpdateDisplay();
    // If the panel was shown before Start ran, it is open already and must not be moved away.
    if (!isOn)
        Park(kParkedAbove);
}

void UIPerkMenu::UpdateItemStates() {
    for (UIPerkItem& item : perkItemList) {
        const bool purchased = PerkManager::IsPerkPurchased(item.perkID);
        // IsPerkAvailable answers with the reason against a purchase, so an empty string means the
        // perk can be bought. A purchased perk never shows as unavailable, whatever the reason
        // says.
        const bool available = PerkManager::IsPerkAvailable(item.perkID).empty();
        Activate(item.purchasedHighlight, purchased);
        Activate(item.unavailableHighlight, !purchased && !available);
        Activate(item.connector, purchased);
    }
}

void UIPerkMenu::UpdateDisplay() {
    if (Text* t = lbPerkPoint.Get())
        t->text = "Points: " + std::to_string(PerkManager::GetPerkPoint());
    if (selectID < 0 || selectID >= static_cast<int>(perkItemList.size()))
        return;
    Perk* perk = PerkManager::GetPerk(perkItemList[selectID].perkID);
    if (!perk)
        return;
    if (Text* t = lbPerkName.Get())
        t->text = perk->name;
    if (Text* t = lbPerkDesp.Get())
        t->text = perk->desp;
    Button* button = butPurchase.button.Get();
    Text* label = butPurchase.label.Get();
    if (!PerkManager::IsPerkPurchased(perk->ID)) {
        if (label)
            label->text = "Purchase";
        std::string reason = PerkManager::IsPerkAvailable(perk->ID);
        if (reason.empty()) {
            const std::vector<int>& cost = perk->GetCost();
            for (size_t i = 0; i < rscItemList.size(); ++i) {
                // A cost list shorter than the resource list counts as 0 for the rest: cost {5}
                // with two resources shows 5 and 0.
                if (Text* l = rscItemList[i].label.Get())
                    l->text = std::to_string(i < cost.size() ? cost[i] : 0);
            }
            if (Text* t = lbPerkReq.Get())
                t->text.clear();
            Activate(rscRootObj, true);
            if (button)
                button->interactable = true;
        } else {
            if (Text* t = lbPerkReq.Get())
                t->text = reason;
            // The reason takes the place of the cost, so only one of the two shows at a time.
            Activate(rscRootObj, false);
            if (button)
                button->interactable = false;
        }
    } else {
        if (Text* t = lbPerkReq.Get())
            t->text.clear();
        Activate(rscRootObj, false);
        if (label)
            label->text = "Purchased";
        if (button)
            button->interactable = false;
    }
}

void UIPerkMenu::OnPerkItem(SceneObject* butObj, int) {
    // An object that matches no item leaves the index at 0 and so selects the first.
    int index = 0;
    for (size_t i = 0; i < perkItemList.size(); ++i) {
        if (perkItemList[i].rootObj.Get() == butObj)
            index = static_cast<int>(i);
    }
    // The old highlight goes off before the new one comes on; the other way round, pressing the
    // selected item again would leave it dark.
    if (selectID >= 0 && selectID < static_cast<int>(perkItemList.size()))
        Activate(perkItemList[selectID].selectHighlight, false);
    selectID = index;
    if (index < static_cast<int>(perkItemList.size()))
        Activate(perkItemList[index].selectHighlight, true);
    UpdateDisplay();
}

void UIPerkMenu::OnPurchaseButton() {
    if (selectID < 0 || selectID >= static_cast<int>(perkItemList.size()))
        return;
    // An empty message means the perk was bought. Otherwise the message goes to the player and the
    // menu stays as it was.
    std::string msg = PerkManager::PurchasePerk(perkItemList[selectID].perkID, true);
    if (!msg.empty()) {
        UIMessage::DisplayMessage(msg);
        return;
    }
    UpdateItemStates();
    UpdateDisplay();
}

void UIPerkMenu::OnCloseButton() {
    UIMainControl::ClosePerkMenu();
}

void UIPerkMenu::Show() {
    if (instance)
        instance->_Show();
}
void UIPerkMenu::Hide() {
    if (instance)
        instance->_Hide();
}
bool UIPerkMenu::IsOn() {
    return instance && instance->isOn;
}
void UIPerkMenu::DisableCloseButton() {
    if (instance)
        Activate(instance->butCloseObj, false);
}

void UIPerkMenu::_Show() {
    if (setUp_) {
        UpdateItemStates();
        UpdateDisplay();
    }
    ShowOnScreen();
}

void UIPerkMenu::_Hide() {
    HideAndPark();
}

} // namespace vh
