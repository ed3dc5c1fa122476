/*
 * Builds the level grid by cloning a template slot and keeps it in step with the player's
 * progress. Awake finds the widgets, Start makes one slot per level of the group and wires its
 * button to Choose, and Choose records the selection and passes it on. Refresh redraws from the
 * stores and selected_, so it has to run after either changes.
 */
#include "meta/LevelSelectControl.h"

#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "meta/SelectControl.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiClone.h"

namespace vh {

namespace {

const Color kOpenColor{0.20f, 0.42f, 0.62f, 1.0f};
const Color kLockedColor{0.22f, 0.24f, 0.28f, 1.0f};
const Color kSelectedColor{0.92f, 0.62f, 0.16f, 1.0f};
const Color kStarOn{1.0f, 0.84f, 0.2f, 1.0f};
const Color kStarOff{0.35f, 0.36f, 0.40f, 0.8f};

} // namespace

void LevelSelectControl::Awake() {
    WidgetFinder find(*this, sceneObject());
    SceneObject* slotTemplate = find.Object("LevelSlot");
    starsText_ = find.TextOf("StarsText");
    selectedText_ = find.TextOf("SelectedText");
    if (!find.Report() || !slotTemplate)
        return;
    // Set only when the lookup succeeded; otherwise it stays null and Start builds no slots.
    slotTemplate_ = slotTemplate;
}

void LevelSelectControl::Start() {
    // Copies are made once every widget of the screen is awake, so each copy starts from a laid-out slot.
    SceneObject* slotTemplate = slotTemplate_.Get();
    if (!slotTemplate)
        return;
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    // The template itself is not a level, so it is hidden, and each copy is switched on separately
    // below.
    SetShown(slotTemplate, false);
    std::vector<const LevelInfo*> levels = services->levels().LevelsInGroup(GroupName, LevelKinds::kLevel);
    for (size_t i = 0; i < levels.size(); ++i) {
        // Copies are numbered from 1: a template called "LevelSlot" gives "LevelSlot1" first.
        SceneObject* copy = CloneUIObject(*slotTemplate, slotTemplate->name + std::to_string(i + 1));
        if (!copy)
            continue;
        copy->SetActive(true);
        Slot slot;
        slot.level = levels[i]->name;
        slot.object = copy;
        slot.background = copy->GetComponent<Image>();
        for (int s = 0; s < 3; ++s) {
            SceneObject* star = FindDeep(*copy, "Star" + std::to_string(s + 1));
            slot.stars[s] = star ? star->GetComponent<Image>() : nullptr;
        }
        slot.lock = FindDeep(*copy, "Lock");
        slot.number = FindDeep(*copy, "Number");
        // Drops the first six characters, so a name like "Level 12" shows "12". A name shorter
        // than six characters makes substr throw.
        if (slot.number)
            SetText(slot.number->GetComponent<Text>(), levels[i]->name.substr(6));
        // Without an endless variant slot.endless stays null, so Refresh never switches the hidden
        // mark back on.
        if (SelectControl::EndlessSceneFor(slot.level))
            slot.endless = FindDeep(*copy, "EndlessMark");
        else
            SetShown(FindDeep(*copy, "EndlessMark"), false);
        if (auto* button = copy->GetComponent<Button>()) {
            // The handler gets its own copy of the name, because slot is moved into slots_ below
            // and ends with this pass of the loop.
            std::string level = slot.level;
            tokens_.push_back(button->onClick.Subscribe([this, level] { Choose(level); }));
        }
        slots_.push_back(std::move(slot));
    }
    Refresh();
}

void LevelSelectControl::Choose(const std::string& level) {
    MetaServices* services = MetaServices::Get();
    // Asks the store again at the press instead of relying on the button's state, which is only as
    // recent as the last Refresh.
    if (!services || services->levels().IsLocked(level))
        return;
    selected_ = level;
    if (select)
        select->GetMessage(level);
    Refresh();
}

void LevelSelectControl::Refresh() {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    LevelProgressStore& levels = services->levels();
    for (Slot& slot : slots_) {
        bool locked = levels.IsLocked(slot.level);
        int stars = StarControl::CountLevelStars(slot.level);
        // Locked wins over selected, and selected over open.
        if (slot.background)
            slot.background->color = locked ? kLockedColor : slot.level == selected_ ? kSelectedColor : kOpenColor;
        if (auto* button = slot.object ? slot.object->GetComponent<Button>() : nullptr)
            button->interactable = !locked;
        // A locked slot shows its padlock alone: no number, stars or badge under it.
        for (int s = 0; s < 3; ++s) {
            if (slot.stars[s]) {
                // Stars fill from the left: with 2 earned, indices 0 and 1 are lit and index 2 is
                // grey.
                slot.stars[s]->color = s < stars ? kStarOn : kStarOff;
                SetShown(&slot.stars[s]->sceneObject(), !locked);
            }
        }
        SetShown(slot.number, !locked);
        SetShown(slot.endless, !locked);
        SetShown(slot.lock, locked);
    }
    SetText(starsText_, "Stars " + std::to_string(StarControl::CountAcquiredStars(GroupName)) + " / " +
                            std::to_string(StarControl::CountAvailableStars(GroupName)));
    std::string chosen = selected_.empty() ? "Choose a level" : selected_;
    // Looked up only when something is selected, so the prompt never carries the hint.
    if (!selected_.empty() && SelectControl::EndlessSceneFor(selected_))
        chosen += "  (endless variant open)";
    SetText(selectedText_, chosen);
}

} // namespace vh
