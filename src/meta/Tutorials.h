// Guiding a new player: the one-page tutorial overlay, the click-through tutorial of slides, the reveal of
// the Laser, Bomb, SunRay and Beam build buttons as the campaign advances, and the tutorial-stage counter.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vh {

class Text;

class tutorialScript final : public Component {
public:
    Ref<SceneObject> TutorialCanvas;
    void Awake() override;
    void DoneTutorial();

private:
    EventToken done_;
};

// The slides sit on a panel with a "next" and a "skip" button and a page count; each opening of the panel
// starts the slides from the first.
class Tutorial2 final : public Component {
public:
    static constexpr int kPages = 15;
    std::vector<Ref<SceneObject>> ListTT;
    int ClickCount = 0;
    void Awake() override;
    void OnEnable() override;
    // The "next" button.
    void BtnFc();
    // Back to the first slide (and the header that stays up until the end).
    void Restart();
    // Closes the panel without finishing: the tutorial is not counted as done.
    void Skip();

private:
    void RefreshControls();
    std::vector<EventToken> tokens_;
    Text* page_ = nullptr;
    Text* nextLabel_ = nullptr;
};

class CheckBtnTutorial final : public Component {
public:
    Ref<SceneObject> ButtonLaser, ButtonBomb, ButtonSunRay, ButtonBeam;
    int NumUnlock = 0;

    // The band for a campaign level number; none for a number outside every band.
    static std::optional<int> BandForLevel(int level);
    // The number after "Level " in a level name; none when there is none.
    static std::optional<int> LevelNumber(std::string_view levelName);
    void Start() override;
    // Shows the buttons of a band (0 to 4); any other band leaves them as they are.
    void ApplyBand(int band);
};

class UnlockShopBtn final : public Component {
public:
    int NumUnlock = 0;
    int CurrentNumUnlock = 0;
    void Start() override;
};

} // namespace vh
