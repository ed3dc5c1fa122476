// Scene taps, the interface switches, pause and the perk menu, fades and the end-of-game event, on the
// shipped play-test level.
#include "core/Kelvo.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "ui/CameraControl.h"
#include "ui/LevelUiFixture.h"
#include "ui/UIBuildButton.h"
#include "ui/UIPauseMenu.h"
#include "ui/UIPerkMenu.h"
#include "ui/UITowerView.h"

namespace vh::test {
namespace {

using UIMainControlTest = LevelUiFixture;

// Selection and build menu exclude each other: the first tap must leave only the tower panel on,
// the second only the build bar.
TEST_F(UIMainControlTest, TapOnATowerSelectsItAndTapOnGroundDeselectsAndOpensTheBuildMenu) {
    UnitTower* tower = Build(2, kWestPad);
    ASSERT_NE(tower, nullptr);
    Tap(ScreenOf(tower->transform().position()));
    EXPECT_EQ(UIMainControl::GetSelectedTower(), tower);
    EXPECT_TRUE(UITowerView::IsOn());
    EXPECT_FALSE(UIBuildButton::IsOn());

    // Another spot of the platform, clear of the panel: the tower goes, the build menu opens for that tile.
    Tap(ScreenOf(kWestPadCorner));
    EXPECT_EQ(UIMainControl::GetSelectedTower(), nullptr);
    EXPECT_FALSE(UITowerView::IsOn());
    ASSERT_TRUE(UIBuildButton::IsOn());
    // buildInfo is an optional, so it must be known to hold a value before its status is read.
    ASSERT_TRUE(UIBuildButton::instance->buildInfo.has_value());
    EXPECT_EQ(UIBuildButton::instance->buildInfo->status, _TileStatus::Available);
    EXPECT_FALSE(UIBuildButton::instance->activeButtonList.empty());
}

// The tooltip of a hovered build button stands clear of the whole bar, whichever row the button is in.
TEST_F(UIMainControlTest, TheBuildTooltipNeverCoversTheBarsButtons) {
    Click(ScreenOf(kEastPad));
    ASSERT_TRUE(UIBuildButton::IsOn());
    UIBuildButton& bar = *UIBuildButton::instance;
    // With a single button the bar's top and that button's top would be the same, and the check
    // across rows would prove nothing.
    ASSERT_GE(bar.activeButtonList.size(), 2u);
    float barTop = 0.0f;
    std::vector<Vector2> centres;
    for (UIButton& b : bar.activeButtonList) {
        UiRect r = b.rectT.Get()->GetWorldRect();
        // Screen y grows upwards here, so y + height is a button's top edge, and the largest of
        // them is the top of the whole bar. It is complete before the first hover, so a button in
        // a low row is also measured against the highest row.
        barTop = std::max(barTop, r.y + r.height);
        centres.push_back({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    }
    for (Vector2 c : centres) {
        g.world.input.QueueMouseMove(c);
        Frames(2);
        SceneObject* tip = bar.tooltipObj.Get();
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(tip->activeInHierarchy());
        UiRect r = GetRectTransform(*tip)->GetWorldRect();
        // The tooltip's bottom edge must lie at or above the bar's top, and its own top edge must
        // not pass 720.
        EXPECT_GE(r.y, barTop) << "hovering at " << c.x << ", " << c.y;
        EXPECT_LE(r.y + r.height, 720.0f);
    }
}

TEST_F(UIMainControlTest, ASecondFingerNeverSelects) {
    UnitTower* tower = Build(2, kWestPad);
    // The first finger rests on bare ground (a tap of its own there selects nothing).
    g.world.input.QueueTouch(1, TouchPhase::Began, ScreenOf(kBareGround));
    Frames(2);
    // The first finger must still be down when the second lands, otherwise the second would count
    // as a single tap.
    ASSERT_EQ(g.world.input.touchCount(), 1);
    // The later finger carries id 0 and the resting one id 1, so the tap must be refused although
    // its id is the lower one.
    g.world.input.QueueTouch(0, TouchPhase::Began, ScreenOf(tower->transform().position()));
    Frames(1);
    EXPECT_EQ(g.world.input.touchCount(), 2);
    EXPECT_EQ(UIMainControl::GetSelectedTower(), nullptr);
    EXPECT_FALSE(UITowerView::IsOn());
}

TEST_F(UIMainControlTest, ATapOnAButtonOverTheSceneNeitherSelectsNorDeselects) {
    UnitTower* tower = Build(2, kWestPad);
    Tap(ScreenOf(tower->transform().position()));
    ASSERT_EQ(UIMainControl::GetSelectedTower(), tower);
    // The fast-forward button lies over the scene.
    Tap(ElementCentre("FFButton"));
    EXPECT_EQ(UIMainControl::GetSelectedTower(), tower);
    EXPECT_TRUE(UITowerView::IsOn());
    EXPECT_FALSE(UIBuildButton::IsOn());
}

TEST_F(UIMainControlTest, InDragAndDropModeGroundOnlyDeselects) {
    UnitTower* tower = Build(2, kWestPad);
    Tap(ScreenOf(tower->transform().position()));
    ASSERT_EQ(UIMainControl::GetSelectedTower(), tower);
    BuildManager::instance->buildMode = _BuildMode::DragNDrop;
    // Emptied just before the tap, so that a value found afterwards could only come from the tap
    // itself and not from an earlier step.
    UIBuildButton::instance->buildInfo.reset();
    Tap(ScreenOf(kWestPadCorner));
    EXPECT_EQ(UIMainControl::GetSelectedTower(), nullptr);
    EXPECT_FALSE(UITowerView::IsOn());
    EXPECT_FALSE(UIBuildButton::instance->buildInfo.has_value());
}

TEST_F(UIMainControlTest, ASpotThatIsNotAvailableStillReachesTheBuildBarAndTheCameraStays) {
    // Centring has to be on for this check to mean anything: with it off, a camera that stays put
    // would say nothing about the unavailable spot.
    UIMainControl::instance->autoCenterCamera = true;
    const Vector3 rig = CameraControl::instance->transform().position();
    Tap(ScreenOf(kBareGround));
    ASSERT_TRUE(UIBuildButton::instance->buildInfo.has_value());
    EXPECT_EQ(UIBuildButton::instance->buildInfo->status, _TileStatus::NoPlatform);
    EXPECT_TRUE(UIBuildButton::instance->activeButtonList.empty());
    EXPECT_EQ(CameraControl::instance->transform().position(), rig);

    // An available spot does move the camera there.
    Tap(ScreenOf(kEastPad));
    EXPECT_EQ(UIBuildButton::instance->buildInfo->status, _TileStatus::Available);
    EXPECT_FALSE(CameraControl::instance->transform().position() == rig);
}

TEST_F(UIMainControlTest, ScaleFactorFollowsTheFirstScaler) {
    UIMainControl* ui = UIMainControl::instance;
    CanvasScaler* scaler = ui->scalerList.front().Get();
    ASSERT_NE(scaler, nullptr);
    struct Case {
        CanvasScaler::ScaleMode mode;
        float factor;
        float referenceWidth;
        int screenWidth;
        float expected;
    };
    // Constant pixel size expects 1 / factor and ignores the screen, so a factor of 2 gives 0.5,
    // and 640 pixels still give 1. Scaling with the screen expects reference width / screen width:
    // 1280 / 640 = 2 and 800 / 1600 = 0.5.
    const Case cases[] = {
        {CanvasScaler::ScaleMode::ConstantPixelSize, 2.0f, 1280.0f, 1280, 0.5f},
        {CanvasScaler::ScaleMode::ConstantPixelSize, 1.0f, 1280.0f, 640, 1.0f},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, 1.0f, 1280.0f, 640, 2.0f},
        {CanvasScaler::ScaleMode::ScaleWithScreenSize, 1.0f, 800.0f, 1600, 0.5f},
    };
    for (const Case& c : cases) {
        scaler->uiScaleMode = c.mode;
        scaler->scaleFactor = c.factor;
        scaler->referenceResolution.x = c.referenceWidth;
        g.world.input.screenWidth = c.screenWidth;
        // Read without running a frame after the writes, because a frame may set the scaler's mode
        // and reference anew from the screen size, as the next test shows.
        EXPECT_FLOAT_EQ(UIMainControl::GetScaleFactor(), c.expected) << c.screenWidth;
    }
    // With no scaler to follow, the factor falls back to 1.
    ui->scalerList.clear();
    EXPECT_FLOAT_EQ(UIMainControl::GetScaleFactor(), 1.0f);
}

TEST_F(UIMainControlTest, AScreenAsWideAsTheReferenceUsesConstantPixelSize) {
    // The level's scaler has a reference width of 1280; the fixture's screen is 1280 wide.
    CanvasScaler* scaler = UIMainControl::instance->scalerList.front().Get();
    EXPECT_EQ(scaler->uiScaleMode, CanvasScaler::ScaleMode::ConstantPixelSize);

    // Loading a second level makes UIMainControl::instance stand for that level's control, so the
    // fixture's own scaler is checked before this point.
    GameWorld narrow;
    narrow.world.input.screenWidth = 1024;
    narrow.world.input.screenHeight = 600;
    narrow.Load("Play Test");
    narrow.world.RunFrames(2, kFrame);
    EXPECT_EQ(UIMainControl::instance->scalerList.front()->uiScaleMode, CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // 1280 / 1024 = 1.25 reference units for each screen pixel.
    EXPECT_FLOAT_EQ(UIMainControl::GetScaleFactor(), 1280.0f / 1024.0f);
    // Turning the window upright rescales at once (the reference stands upright too, so the upright screen is
    // as wide as it), and turning it back restores the pixel size.
    narrow.world.input.screenWidth = 720;
    narrow.world.input.screenHeight = 1280;
    narrow.world.RunFrames(1, kFrame);
    EXPECT_EQ(UIMainControl::instance->scalerList.front()->referenceResolution, Vector2(720, 1280));
    EXPECT_EQ(UIMainControl::instance->scalerList.front()->uiScaleMode, CanvasScaler::ScaleMode::ConstantPixelSize);
    EXPECT_FLOAT_EQ(UIMainControl::GetScaleFactor(), 1.0f);
    narrow.world.input.screenWidth = 540;
    narrow.world.input.screenHeight = 960;
    narrow.world.RunFrames(1, kFrame);
    // An upright screen is measured against the upright reference width of 720, not 1280, which
    // gives 720 / 540 = 1.33.
    EXPECT_FLOAT_EQ(UIMainControl::GetScaleFactor(), 720.0f / 540.0f);
    narrow.world.input.screenWidth = 1600;
    narrow.world.input.screenHeight = 900;
    narrow.world.RunFrames(1, kFrame);
    EXPECT_EQ(UIMainControl::instance->scalerList.front()->referenceResolution, Vector2(1280, 720));
    // A screen wider than the reference also keeps the constant pixel size; it is not scaled by
    // 1280 / 1600.
    EXPECT_EQ(UIMainControl::instance->scalerList.front()->uiScaleMode, CanvasScaler::ScaleMode::ConstantPixelSize);
}

TEST_F(UIMainControlTest, PauseTogglesAndShowsThePausePanelButNotAfterTheGameIsOver) {
    UIMainControl::TogglePause();
    EXPECT_TRUE(GameControl::IsGamePaused());
    EXPECT_EQ(g.world.time.timeScale, 0.0f);
    EXPECT_TRUE(UIPauseMenu::IsOn());
    UIMainControl::TogglePause();
    EXPECT_TRUE(GameControl::IsGamePlaying());
    EXPECT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FALSE(UIPauseMenu::IsOn());

    GameControl::GameOver(false);
    // Once the game is over, the toggle must change neither the state nor the time scale, and the
    // pause panel stays shut.
    UIMainControl::TogglePause();
    EXPECT_EQ(GameControl::GetGameState(), _GameState::Over);
    EXPECT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FALSE(UIPauseMenu::IsOn());
}

TEST_F(UIMainControlTest, EscapePausesAndResumesThroughThePanel) {
    g.world.input.QueueKey(KeyCode::Escape, true);
    Frames(1);
    // The key goes up in a frame of its own, and the pause must outlast the release.
    g.world.input.QueueKey(KeyCode::Escape, false);
    Frames(1);
    EXPECT_TRUE(GameControl::IsGamePaused());
    EXPECT_TRUE(UIPauseMenu::IsOn());
    // The resume button of the panel, by touch.
    Frames(20);
    Tap(ElementCentre("Resume"));
    EXPECT_TRUE(GameControl::IsGamePlaying());
}

TEST_F(UIMainControlTest, ClosingThePerkMenuResumesTwiceAndLeavesFastForwardOff) {
    // Fast forward is switched on first, so that finding it off after the menu closes shows that
    // resuming dropped it.
    GameControl::FastForward(true);
    UIMainControl::OnPerkMenu();
    EXPECT_TRUE(GameControl::IsGamePaused());
    EXPECT_EQ(g.world.time.timeScale, 0.0f);
    EXPECT_TRUE(UIPerkMenu::IsOn());
    UIMainControl::ClosePerkMenu();
    // At once through the controller's resume.
    EXPECT_TRUE(GameControl::IsGamePlaying());
    EXPECT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FALSE(GameControl::IsFastForwardOn());
    // The game speeds up again in between; the second resume 0.25 s of real time later sets 1 again.
    g.world.time.timeScale = 0.5f;
    // The two waits bracket the delay. At 60 frames a second 0.25 s is 15 frames, so after 10 the
    // changed scale still stands, and after 18 the second resume has overwritten it.
    Frames(10);
    EXPECT_EQ(g.world.time.timeScale, 0.5f);
    Frames(8);
    EXPECT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FALSE(GameControl::IsFastForwardOn());
}

TEST_F(UIMainControlTest, ThePerkMenuAfterTheGameIsOverLeavesTheOverState) {
    GameControl::GameOver(true);
    UIMainControl::OnPerkMenu();
    EXPECT_EQ(GameControl::GetGameState(), _GameState::Over);
    UIMainControl::ClosePerkMenu();
    // Waits past the delayed second resume, which could otherwise bring the game back from the
    // over state unnoticed after the test had ended.
    Frames(30);
    EXPECT_EQ(GameControl::GetGameState(), _GameState::Over);
}

TEST_F(UIMainControlTest, OverlappingFadesRunTogetherAndTheLastWriterWins) {
    CanvasGroup* group = UIPauseMenu::instance->canvasGroup.Get();
    group->alpha = 0.0f;
    UIMainControl::FadeIn(group, 0.25f);
    Frames(3);
    // A value strictly between 0 and 1 shows that the fade is under way and moves in steps, so the
    // fade-out below really overlaps it.
    const float mid = group->alpha;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
    // A fade-out started later runs alongside and finishes last.
    UIMainControl::FadeOut(group, 0.5f);
    // Long enough for both fades to end. The shorter fade-in stops writing first, so the
    // fade-out's 0 is what remains.
    Frames(40);
    EXPECT_EQ(group->alpha, 0.0f);
}

TEST_F(UIMainControlTest, FadesRunOnRealTimeWhilePaused) {
    // Pausing sets the time scale to 0, so a fade driven by game time would never leave its
    // starting alpha of 0.
    GameControl::PauseGame();
    CanvasGroup* group = UIPauseMenu::instance->canvasGroup.Get();
    group->alpha = 0.0f;
    UIMainControl::FadeIn(group, 0.25f);
    Frames(20);
    EXPECT_EQ(group->alpha, 1.0f);
}

TEST_F(UIMainControlTest, GameOverRaisesTheVictoryEvent) {
    std::vector<bool> results;
    // The handler writes to results by reference. results is declared before the token, so it is
    // destroyed after it.
    EventToken token = UIMainControl::OnVictory.Subscribe([&](bool won) { results.push_back(won); });
    GameControl::GameOver(true);
    // Comparing the whole list checks the count as well as the value: one call, with true for a
    // won game.
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(UIMainControlTest, FirstPersonModeSwitchesSceneTapsOffAndOn) {
    UnitTower* tower = Build(2, kWestPad);
    Kelvo::OnFPSMode(true);
    EXPECT_FALSE(UIMainControl::IsInputEnabled());
    Tap(ScreenOf(tower->transform().position()));
    EXPECT_EQ(UIMainControl::GetSelectedTower(), nullptr);
    Kelvo::OnFPSMode(false);
    EXPECT_TRUE(UIMainControl::IsInputEnabled());
    // The same tap as before at the same place now selects the tower, so it was the mode and not a
    // missed position that stopped the first one.
    Tap(ScreenOf(tower->transform().position()));
    EXPECT_EQ(UIMainControl::GetSelectedTower(), tower);
}

} // namespace
} // namespace vh::test
