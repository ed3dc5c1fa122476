/*
 * Builds the upgrade shop screen from one row template and keeps it in step with the saved levels.
 * Awake finds the widgets and wires the tabs, Start hides the template and opens the first family,
 * and ShowFamily replaces the rows with copies for that family's keys. A click on a row's button
 * goes through BuyNext to the shop, and Refresh then rereads the save and rewrites levels, prices
 * and button states.
 */
#include "meta/UpgradeShopControl.h"

#include "meta/KeySave.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiClone.h"

#include <array>

namespace vh {

namespace {

constexpr std::array<const char*, 8> kFamilies = {"GunJet", "Slow",   "Cannon", "Laser",
                                                  "Bomb",   "Sunray", "Beam",   "Atom"};

// The picture the level's bars show for the family: its tower, or the ability's badge for the atom strike.
std::string FamilyIcon(const std::string& family) {
    return family == "Atom" ? "Abilities/Atom" : "Towers/" + family;
}

// The key must begin with the family, which the prefix test in ShowFamily ensures: "CannonDamage"
// in "Cannon" gives "Damage".
std::string StatName(const std::string& key, const std::string& family) {
    std::string stat = key.substr(family.size());
    if (stat == "Crift")
        return "Critical";
    if (stat == "Time")
        return "Slow time";
    return stat;
}

// A missing or unreadable level counts as 0, which makes level 1 the next one on offer.
int SavedLevel(SaveStore& save, const std::string& key) {
    if (!save.Exists(key))
        return 0;
    auto level = save.LoadInt(key);
    return level.IsError() ? 0 : level.Value();
}

} // namespace

std::string UpgradeShopControl::ItemId(const std::string& key, int level) {
    return (key == KeySave::KeyBeamStun ? std::string("BeamStuns") : key) + std::to_string(level);
}

int UpgradeShopControl::MaxLevel(const std::string& key) {
    return key == KeySave::KeyAtomDamage ? 10 : 5;
}

void UpgradeShopControl::Awake() {
    WidgetFinder find(*this, sceneObject());
    rowTemplate_ = find.Object("UpgradeRow");
    message_ = find.TextOf("ShopMessage");
    for (const char* family : kFamilies) {
        std::string name = family;
        // The name is captured by value because a click comes after this loop's local is gone.
        find.Button(
            "Tab" + name, [this, name] { ShowFamily(name); }, tokens_);
    }
    find.Report();
}

void UpgradeShopControl::Start() {
    // Rows are copied once every widget of the screen is awake.
    SetShown(rowTemplate_.Get(), false);
    ShowFamily(kFamilies[0]);
}

void UpgradeShopControl::ShowFamily(const std::string& family) {
    SceneObject* source = rowTemplate_.Get();
    if (!source)
        return;
    family_ = family;
    // The open family's tab is lit, the others sit back.
    for (const char* name : kFamilies)
        if (SceneObject* tab = FindDeep(sceneObject(), std::string("Tab") + name))
            if (auto* image = tab->GetComponent<Image>())
                image->color = family == name ? Color{0.88f, 0.63f, 0.19f, 1.0f} : Color{0.18f, 0.44f, 0.64f, 1.0f};
    // The old buy subscriptions end before their rows are destroyed and the list is refilled
    // below.
    rowTokens_.clear();
    for (Row& row : rows_)
        if (SceneObject* object = row.object.Get())
            world().Destroy(object);
    rows_.clear();
    for (const char* key : KeySave::kUpgradeKeys) {
        std::string k = key;
        // rfind with position 0 is a prefix test: it matches only at the start of the key.
        if (k.rfind(family, 0) != 0)
            continue;
        SceneObject* copy = CloneUIObject(*source, "Row" + k);
        if (!copy)
            continue;
        copy->SetActive(true);
        Row row;
        row.object = copy;
        row.key = k;
        if (SceneObject* o = FindDeep(*copy, "RowName"))
            row.name = o->GetComponent<Text>();
        if (SceneObject* o = FindDeep(*copy, "RowLevel"))
            row.level = o->GetComponent<Text>();
        if (SceneObject* buy = FindDeep(*copy, "BuyBtn")) {
            // The per-key name is what Refresh searches for to switch this button on or off.
            buy->name = "Buy" + k;
            if (SceneObject* label = FindDeep(*buy, "Label"))
                row.buyLabel = label->GetComponent<Text>();
            if (auto* button = buy->GetComponent<Button>())
                rowTokens_.push_back(button->onClick.Subscribe([this, k] { SetText(message_, BuyNext(k)); }));
        }
        SetText(row.name, family + " " + StatName(k, family));
        if (SceneObject* icon = FindDeep(*copy, "RowIcon"))
            if (auto* image = icon->GetComponent<Image>())
                image->sprite = FamilyIcon(family);
        rows_.push_back(std::move(row));
    }
    Refresh();
}

std::string UpgradeShopControl::BuyNext(const std::string& key) {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return "The shop is closed: the saved progress could not be opened.";
    // With level 2 saved for "CannonDamage", next is 3 and the item asked for is "CannonDamage3".
    int next = SavedLevel(services->save(), key) + 1;
    if (next > MaxLevel(key))
        return "Already at the top level.";
    PurchaseResult result = services->shop().Purchase(ItemId(key, next));
    // Refresh updates the rows in place, so the button whose click is being handled keeps its
    // subscription.
    Refresh();
    return result.message;
}

void UpgradeShopControl::Refresh() {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    for (Row& row : rows_) {
        int level = SavedLevel(services->save(), row.key);
        int top = MaxLevel(row.key);
        SetText(row.level, std::to_string(level) + " / " + std::to_string(top));
        // At the top level nothing is looked up, so item stays null and the button is switched
        // off: 4 of 5 looks for level 5, while 5 of 5 shows "Max".
        const ShopItem* item = level < top ? services->shop().FindItem(ItemId(row.key, level + 1)) : nullptr;
        SetText(row.buyLabel, level >= top ? "Max" : item ? "Buy " + std::to_string(item->price) : "Not sold");
        if (SceneObject* buy = row.object ? FindDeep(*row.object, "Buy" + row.key) : nullptr)
            if (auto* button = buy->GetComponent<Button>())
                button->interactable = item != nullptr;
    }
}

} // namespace vh
