// Tutorial slides, the build-button reveal by campaign progress and the tutorial-stage counter.
#include "meta/KeySave.h"
#include "meta/MetaFixture.h"
#include "meta/Tutorials.h"

namespace vh {
namespace {

// Covers the tutorial code at three levels: the rules that turn a level name into a band,
// components put by hand on bare objects, and the guide inside the loaded Start and Level 1
// scenes. Make() supplies the bare objects in a chosen active state; a test then fills in the
// component's fields and runs a frame or presses the button itself. The saved "Tutorial" number
// links the parts: finishing the slides sets it to 1, and the shop unlock raises it.
class TutorialTest : public test::MetaFixture {
protected:
    SceneObject* Make(const std::string& name, bool active) {
        SceneObject* o = game.world.CreateObject(name);
        o->SetActive(active);
        return o;
    }
};

TEST(TutorialRules, BandByLastUnlockedLevel) {
    // The names sit on both sides of each band's edge: 3 and 4, 6 and 7, 9 and 10, 14 and 15.
    // Level 50 has no band, nor has a name without a number.
    const std::pair<const char*, std::optional<int>> cases[] = {{"Level 1", 0},
                                                                {"Level 3", 0},
                                                                {"Level 4", 1},
                                                                {"Level 6", 1},
                                                                {"Level 7", 2},
                                                                {"Level 9", 2},
                                                                {"Level 10", 3},
                                                                {"Level 14", 3},
                                                                {"Level 15", 4},
                                                                {"Level 40", 4},
                                                                {"Level 50", std::nullopt},
                                                                {"Level x", std::nullopt},
                                                                {"", std::nullopt}};
    for (const auto& [name, band] : cases) {
        // Either step may come back empty. A name without a number never reaches the band rule.
        std::optional<int> number = CheckBtnTutorial::LevelNumber(name);
        EXPECT_EQ(number ? CheckBtnTutorial::BandForLevel(*number) : std::nullopt, band) << name;
    }
}

TEST_F(TutorialTest, BuildButtonsAppearAsTheCampaignAdvances) {
    struct Case {
        int unlockedUpTo;
        std::vector<bool> shown; // Laser, Bomb, SunRay, Beam
    };
    // Level 14 is in band 3 and lacks just the beam; level 15 is in band 4 and has all four. The
    // last case drops back to 5, in band 1, where the laser stands alone.
    const Case cases[] = {{3, {false, false, false, false}},
                          {14, {true, true, true, false}},
                          {15, {true, true, true, true}},
                          {5, {true, false, false, false}}};
    game.world.CreateScene("Buttons");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlockedUpTo);
        // Writes the lock of levels 2 to 40 each time, so what an earlier case unlocked is locked
        // again.
        for (int n = 2; n <= 40; ++n)
            ASSERT_FALSE(stores->levelProgress().SetLocked("Level " + std::to_string(n), n > c.unlockedUpTo).IsError());
        SceneObject* holder = Make("Bar", true);
        auto* check = holder->AddComponent<CheckBtnTutorial>();
        // All four start active, so a hidden button was hidden by the component. Names repeat from
        // case to case, which is why the checks go through these pointers.
        std::vector<SceneObject*> buttons = {Make("Laser", true), Make("Bomb", true), Make("SunRay", true),
                                             Make("Beam", true)};
        check->ButtonLaser = buttons[0];
        check->ButtonBomb = buttons[1];
        check->ButtonSunRay = buttons[2];
        check->ButtonBeam = buttons[3];
        // The buttons must be assigned before this frame, in which the component decides what to
        // show.
        game.world.RunFrames(1);
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->activeSelf(), c.shown[i]) << buttons[i]->name;
    }
}

TEST_F(TutorialTest, TheSlidesStepThroughAndTheLastPressLeavesNoneShowing) {
    SceneObject* holder = Make("Tutorial", true);
    auto* tutorial = holder->AddComponent<Tutorial2>();
    std::vector<SceneObject*> slides;
    for (int i = 0; i < 17; ++i) {
        // Just the first slide starts active, as the component expects to step on from there.
        slides.push_back(Make("Slide" + std::to_string(i), i == 0));
        tutorial->ListTT.push_back(slides.back());
    }
    auto showing = [&] {
        std::vector<int> out;
        for (int i = 0; i < 17; ++i)
            if (slides[i]->activeSelf())
                out.push_back(i);
        return out;
    };
    tutorial->BtnFc();
    EXPECT_EQ(showing(), (std::vector<int>{1}));
    tutorial->BtnFc();
    EXPECT_EQ(showing(), (std::vector<int>{2}));
    tutorial->BtnFc();
    // From the third press on, slide 16 stays up beside the current slide, until the fourteenth
    // press replaces it with slide 3.
    EXPECT_EQ(showing(), (std::vector<int>{3, 16}));
    for (int press = 4; press <= 13; ++press)
        tutorial->BtnFc();
    EXPECT_EQ(showing(), (std::vector<int>{13, 16}));
    tutorial->BtnFc();
    EXPECT_EQ(showing(), (std::vector<int>{3, 14}));
    // No Start scene has written the defaults here, so the key may be absent; what matters is that
    // it is not 1 before the finishing press.
    EXPECT_FALSE(save().Exists("Tutorial") && SavedInt("Tutorial") == 1);
    tutorial->BtnFc();
    EXPECT_EQ(SavedInt("Tutorial"), 1);
    EXPECT_TRUE(showing().empty()) << "the finishing press hides every slide";
    // A press after the end still counts, 3 + 10 + 1 + 1 + 1 = 16, but brings no slide back.
    tutorial->BtnFc();
    EXPECT_EQ(tutorial->ClickCount, 16);
    EXPECT_TRUE(showing().empty());
}

TEST_F(TutorialTest, TheStartScreenGuideStepsThroughItsSlidesByTouchAndMouseAndStartsOverWhenReopened) {
    game.Load("Start");
    game.world.RunFrames(1);
    // The gift panel is closed first so that the guide button can be reached.
    Press("GiftCloseBtn");
    SceneObject* panel = Find("TutorialSlides");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(IsShown(panel));
    auto showing = [&] {
        std::vector<int> out;
        for (int i = 0; i < 17; ++i)
            if (IsShown(Find("Slide" + std::to_string(i))))
                out.push_back(i);
        return out;
    };
    auto page = [&] { return TextNamed("TutorialPage")->text; };
    auto nextLabel = [&] { return FindDeep(*Find("TutorialNextBtn"), "Label")->GetComponent<Text>()->text; };

    Tap("GuideBtn", /*mouse=*/true);
    ASSERT_TRUE(IsShown(panel));
    // Slide 15 is the header and stays up on each page, so the pages are slides 0 to 14, fifteen
    // in all.
    EXPECT_EQ(showing(), (std::vector<int>{0, 15})) << "the first slide under the guide's header";
    EXPECT_EQ(page(), "1 / 15");
    Tap("TutorialNextBtn");
    Tap("TutorialNextBtn", /*mouse=*/true);
    Tap("TutorialNextBtn");
    // Three presses from page 1 lead to slide 3, which is page 4, with slide 16 beside it.
    EXPECT_EQ(showing(), (std::vector<int>{3, 15, 16}));
    EXPECT_EQ(page(), "4 / 15");
    // Skipping closes without counting the guide as read; opening again starts from the first slide.
    Tap("TutorialSkipBtn");
    EXPECT_FALSE(IsShown(panel));
    EXPECT_NE(SavedInt("Tutorial"), 1);
    Tap("GuideBtn");
    EXPECT_EQ(showing(), (std::vector<int>{0, 15}));
    // Fourteen presses lead from page 1 to page 15. The even ones use the mouse and the odd ones
    // touch.
    for (int press = 1; press <= 14; ++press)
        Tap("TutorialNextBtn", press % 2 == 0);
    EXPECT_EQ(showing(), (std::vector<int>{3, 14, 15}));
    EXPECT_EQ(page(), "15 / 15");
    EXPECT_EQ(nextLabel(), "Done");
    Tap("TutorialNextBtn");
    EXPECT_EQ(SavedInt("Tutorial"), 1);
    EXPECT_TRUE(showing().empty());
    EXPECT_FALSE(IsShown(panel)) << "the finishing press closes the guide";
    Tap("GuideBtn");
    EXPECT_EQ(showing(), (std::vector<int>{0, 15}));
    // The button read "Done" when the guide closed, so reopening has to reset the label along with
    // the slide.
    EXPECT_EQ(nextLabel(), "Next");
}

TEST_F(TutorialTest, TheFirstLevelGuideOpensTheSlidesOverIt) {
    game.Load("Level 1");
    game.world.RunFrames(2);
    ASSERT_TRUE(IsShown(Find("TutorialOverlay")));
    Tap("TutorialMoreBtn");
    ASSERT_TRUE(IsShown(Find("TutorialSlides")));
    // Fourteen presses reach the last page and the fifteenth closes the slides.
    for (int press = 1; press <= 15; ++press)
        Tap("TutorialNextBtn");
    EXPECT_FALSE(IsShown(Find("TutorialSlides")));
    EXPECT_TRUE(IsShown(Find("TutorialOverlay"))) << "back on the one-page guide";
    Tap("TutorialDoneBtn");
    EXPECT_FALSE(IsShown(Find("TutorialOverlay")));
    EXPECT_EQ(SavedInt("Tutorial"), 1);
}

TEST_F(TutorialTest, TheTutorialStageOnlyRises) {
    // The result is the larger of the stored stage and NumUnlock: 0 rises to 2, 2 stays, and 5 is
    // not pulled down.
    const std::pair<int, int> cases[] = {{0, 2}, {2, 2}, {5, 5}};
    for (const auto& [stored, after] : cases) {
        ASSERT_FALSE(save().Save(stored, "Tutorial").IsError());
        SceneObject* holder = Make("Shop", true);
        // NumUnlock is set after the component is added but before the frame runs, which is in
        // time for the component to use it.
        holder->AddComponent<UnlockShopBtn>()->NumUnlock = 2;
        game.world.RunFrames(1);
        EXPECT_EQ(SavedInt("Tutorial"), after) << stored;
    }
}

} // namespace
} // namespace vh
