/*
 * Runs the tutorial screens and unlocks buttons by progress. tutorialScript shows one canvas until
 * it is dismissed, while Tutorial2 steps through a list of slides by counting presses since the
 * last Restart; finishing either saves stage 1. CheckBtnTutorial turns the last unlocked level's
 * name into a band from 0 to 4 and shows the buttons that band has reached. UnlockShopBtn compares
 * its own number with the saved stage and stores it unless the saved one is higher.
 */
#include "meta/Tutorials.h"

#include "meta/KeySave.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace vh {

namespace {

void SaveTutorial(int stage) {
    if (MetaServices* services = MetaServices::Get())
        if (auto saved = services->save().Save(stage, KeySave::KeyTutorial); saved.IsError())
            Log::Warning(saved.GetError().message);
}

// Gives an empty token when the child or its Button is missing, so the caller gets no error and
// that press is simply not bound.
EventToken BindChild(SceneObject& root, const char* name, std::function<void()> fn) {
    SceneObject* found = FindDeep(root, name);
    auto* button = found ? found->GetComponent<Button>() : nullptr;
    return button ? button->onClick.Subscribe(std::move(fn)) : EventToken();
}

} // namespace

void tutorialScript::Awake() {
    SetShown(TutorialCanvas.Get(), true);
    if (SceneObject* canvas = TutorialCanvas.Get())
        done_ = BindChild(*canvas, "TutorialDoneBtn", [this] { DoneTutorial(); });
}

void tutorialScript::DoneTutorial() {
    SaveTutorial(1);
    SetShown(TutorialCanvas.Get(), false);
}

void Tutorial2::Awake() {
    SceneObject& root = sceneObject();
    tokens_.push_back(BindChild(root, "TutorialNextBtn", [this] { BtnFc(); }));
    tokens_.push_back(BindChild(root, "TutorialSkipBtn", [this] { Skip(); }));
    if (SceneObject* page = FindDeep(root, "TutorialPage"))
        page_ = page->GetComponent<Text>();
    if (SceneObject* next = FindDeep(root, "TutorialNextBtn"))
        if (SceneObject* label = FindDeep(*next, "Label"))
            nextLabel_ = label->GetComponent<Text>();
}

void Tutorial2::OnEnable() {
    Restart();
}

void Tutorial2::Restart() {
    ClickCount = 0;
    // Slide 15 is the header of the whole walk-through; only the finishing press takes it down.
    for (size_t i = 0; i < ListTT.size(); ++i)
        SetShown(ListTT[i].Get(), i == 0 || i == 15);
    RefreshControls();
}

void Tutorial2::Skip() {
    // Saves no stage, unlike the finishing press. OnEnable restarts the slides from the first one.
    SetShown(&sceneObject(), false);
}

void Tutorial2::BtnFc() {
    ++ClickCount;
    Log::Info(std::to_string(ClickCount), this);
    // An index beyond a short list gives null instead of reading past its end.
    auto slide = [this](int i) { return i >= 0 && i < static_cast<int>(ListTT.size()) ? ListTT[i].Get() : nullptr; };
    int c = ClickCount;
    if (c >= 1 && c <= 13) {
        // Press c swaps slide c - 1 for slide c: the first press hides slide 0 and shows slide 1.
        SetShown(slide(c - 1), false);
        SetShown(slide(c), true);
        if (c == 3)
            SetShown(slide(16), true);
    } else if (c == 14) {
        SetShown(slide(13), false);
        SetShown(slide(16), false);
        // Slide 3 went away at press 4 and comes back here beside slide 14.
        SetShown(slide(3), true);
        SetShown(slide(14), true);
    } else if (c == 15) {
        SetShown(slide(15), false);
        // The finishing press hides every slide still showing, so none is left over the screen.
        for (const Ref<SceneObject>& s : ListTT)
            SetShown(s.Get(), false);
        SaveTutorial(1);
        SetShown(&sceneObject(), false);
        return;
    }
    RefreshControls();
}

void Tutorial2::RefreshControls() {
    // The count starts at 0, so the first slide is page 1; the cap keeps the number from passing
    // kPages.
    int page = std::min(ClickCount + 1, kPages);
    SetText(page_, std::to_string(page) + " / " + std::to_string(kPages));
    SetText(nextLabel_, page == kPages ? "Done" : "Next");
}

std::optional<int> CheckBtnTutorial::BandForLevel(int level) {
    if (level >= 0 && level <= 3)
        return 0;
    if (level >= 4 && level <= 6)
        return 1;
    if (level >= 7 && level <= 9)
        return 2;
    if (level >= 10 && level <= 14)
        return 3;
    if (level >= 15 && level <= 49)
        return 4;
    // Negative numbers and those from 50 up have no band; Start then keeps the one it had.
    return std::nullopt;
}

std::optional<int> CheckBtnTutorial::LevelNumber(std::string_view levelName) {
    // The first six characters, the length of "Level ", are skipped without being compared, so
    // "Level 12" gives 12. A name of six characters or fewer has no number.
    if (levelName.size() <= 6)
        return std::nullopt;
    int n = 0;
    for (char c : levelName.substr(6)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
        // Stops a long run of digits long before int could overflow: n can reach 1,000,009 at
        // most.
        if (n > 100000)
            return std::nullopt;
    }
    return n;
}

void CheckBtnTutorial::Start() {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    std::optional<int> number = LevelNumber(services->levels().LastUnlockedLevelName());
    if (std::optional<int> band = number ? BandForLevel(*number) : std::nullopt)
        NumUnlock = *band;
    // When the name gave no band, this applies the value NumUnlock already held.
    ApplyBand(NumUnlock);
}

void CheckBtnTutorial::ApplyBand(int band) {
    if (band < 0 || band > 4)
        return;
    // Bands add up: band 2 shows the laser and bomb buttons and hides the sun ray and beam.
    SetShown(ButtonLaser.Get(), band >= 1);
    SetShown(ButtonBomb.Get(), band >= 2);
    SetShown(ButtonSunRay.Get(), band >= 3);
    SetShown(ButtonBeam.Get(), band >= 4);
}

void UnlockShopBtn::Start() {
    MetaServices* services = MetaServices::Get();
    if (!services)
        return;
    SaveStore& save = services->save();
    CurrentNumUnlock = 0;
    if (save.Exists(KeySave::KeyTutorial)) {
        auto stage = save.LoadInt(KeySave::KeyTutorial);
        CurrentNumUnlock = stage.IsError() ? 0 : stage.Value();
    }
    // With 2 stored, a NumUnlock of 1 saves nothing and 3 saves 3, so this step never lowers the
    // stage it read.
    if (NumUnlock >= CurrentNumUnlock)
        SaveTutorial(NumUnlock);
}

} // namespace vh
