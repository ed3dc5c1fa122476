// Level choice on the level-select screen: remembers the chosen level, offers the endless variant of the
// eight chapter-end levels, and starts either through the loading screen.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class SelectControl final : public Component {
public:
    Ref<SceneObject> _BtnStart;
    Ref<SceneObject> _BtnEndless;
    std::string EndlessLvName;
    std::string NameLevel;
    std::string NameLevel2;

    // The endless scene of a chapter-end level ("Level 5" → "Level 05 EndLess"); exact, case-sensitive.
    static std::optional<std::string> EndlessSceneFor(std::string_view levelName);

    void Awake() override;

    // Goes straight to the icon's level.
    void OnIconActivate(const std::string& levelName);
    // Selects the icon's level and shows the play buttons it offers.
    void GetMessage(const std::string& levelName);
    void StartBtn();
    void Endlessbtn();

private:
    std::vector<EventToken> tokens_;
};

// Star counts over the levels of a group.
class StarControl final : public Component {
public:
    std::string GroupName = "Campaign Level";

    static int CountAvailableStars(std::string_view groupName);
    static int CountAcquiredStars(std::string_view groupName);
    // Stars held for one level (0 to 3).
    static int CountLevelStars(std::string_view levelName);
};

} // namespace vh
