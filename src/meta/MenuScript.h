// Buttons of the start and menu screens: scene changes through the loading screen, the exit question and
// quitting, the store page, and a test shortcut that writes gears into the saved counter.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

#include <string>
#include <vector>

namespace vh {

class MenuScript final : public Component {
public:
    Ref<SceneObject> ExitCanvas;

    static void GotoScript(const std::string& ScreenName);
    static void Load34(const std::string& ScreenName) { GotoScript(ScreenName); }

    void Awake() override;

    void EnableExit();
    void ExitBtn();
    void RateApp();
    void GetGeat();
    // The leaderboard button: the game-services manager's board.
    void LBBtn();
    void CheckNewBie() {}

private:
    std::vector<EventToken> tokens_;
};

// A button that goes to `ScreenName` through the loading screen.
class SceneLink final : public Component {
public:
    std::string ScreenName;
    void Awake() override;

private:
    EventToken click_;
};

} // namespace vh
