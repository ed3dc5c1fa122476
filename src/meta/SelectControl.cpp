/*
 * Turns icon choices into scene loads and counts stars. An icon either loads its level at once or
 * passes its name to GetMessage, which stores it and shows the start button, plus the endless
 * button when the level has an endless scene. The two buttons then load the name stored for them,
 * through LoadingControl. The star counts are worked out from the level list on each call and kept
 * nowhere.
 */
#include "meta/SelectControl.h"

#include "meta/LoadingControl.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"

#include <array>
#include <utility>

namespace vh {

namespace {

// Written out as pairs because the suffix is not the only difference: "Level 5" gains a zero and
// becomes "Level 05 EndLess".
constexpr std::array<std::pair<const char*, const char*>, 8> kEndlessTable = {{
    {"Level 5", "Level 05 EndLess"},
    {"Level 10", "Level 10 EndLess"},
    {"Level 15", "Level 15 EndLess"},
    {"Level 20", "Level 20 EndLess"},
    {"Level 25", "Level 25 EndLess"},
    {"Level 30", "Level 30 EndLess"},
    {"Level 35", "Level 35 EndLess"},
    {"Level 40", "Level 40 EndLess"},
}};

constexpr std::array<const char*, 3> kStarFlags = {"star_1", "star_2", "star_3"};

} // namespace

std::optional<std::string> SelectControl::EndlessSceneFor(std::string_view levelName) {
    for (const auto& [level, endless] : kEndlessTable) {
        if (levelName == level)
            return std::string(endless);
    }
    return std::nullopt;
}

void SelectControl::Awake() {
    auto bind = [this](const Ref<SceneObject>& object, void (SelectControl::*fn)()) {
        auto* button = object ? object->GetComponent<Button>() : nullptr;
        if (!button) {
            Log::Error("SelectControl: its play buttons must be set and carry a Button", this);
            return;
        }
        tokens_.push_back(button->onClick.Subscribe([this, fn] { (this->*fn)(); }));
    };
    bind(_BtnStart, &SelectControl::StartBtn);
    bind(_BtnEndless, &SelectControl::Endlessbtn);
    // Both stay hidden until GetMessage has stored a level to play.
    SetShown(_BtnStart.Get(), false);
    SetShown(_BtnEndless.Get(), false);
}

void SelectControl::OnIconActivate(const std::string& levelName) {
    LoadingControl::GoVia(levelName);
}

void SelectControl::GetMessage(const std::string& levelName) {
    NameLevel = levelName;
    NameLevel2 = levelName;
    // Hidden first, so that an endless button shown for the previous choice does not stay up for a
    // level without one.
    SetShown(_BtnEndless.Get(), false);
    if (std::optional<std::string> endless = EndlessSceneFor(levelName)) {
        SetShown(_BtnStart.Get(), true);
        SetShown(_BtnEndless.Get(), true);
        EndlessLvName = *endless;
        LoadingControl::_LevelName = *endless;
        // Drops the six characters of "Level ", so "Level 15" logs "15"; each name in the table is
        // longer than that.
        Log::Info(levelName.substr(6), this);
    }
    Log::Info(levelName, this);
    SetShown(_BtnStart.Get(), true);
}

void SelectControl::StartBtn() {
    // Empty until GetMessage has been given a level.
    if (NameLevel2.empty())
        return;
    LoadingControl::GoVia(NameLevel2);
}

void SelectControl::Endlessbtn() {
    if (EndlessLvName.empty())
        return;
    Log::Info(EndlessLvName, this);
    LoadingControl::GoVia(EndlessLvName);
}

int StarControl::CountAvailableStars(std::string_view groupName) {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return 0;
    // Three stars per level, so a group of 12 levels gives 36.
    return 3 * static_cast<int>(services->levels().LevelsInGroup(groupName, LevelKinds::kLevel).size());
}

int StarControl::CountAcquiredStars(std::string_view groupName) {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return 0;
    int stars = 0;
    for (const LevelInfo* level : services->levels().LevelsInGroup(groupName, LevelKinds::kLevel))
        stars += CountLevelStars(level->name);
    return stars;
}

int StarControl::CountLevelStars(std::string_view levelName) {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return 0;
    int stars = 0;
    // Each flag counts on its own: star_1 and star_3 without star_2 give 2.
    for (const char* flag : kStarFlags)
        stars += services->levels().GetBool(levelName, flag) ? 1 : 0;
    return stars;
}

} // namespace vh
