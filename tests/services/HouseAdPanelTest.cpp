// The house ads on screen: the panel shows while an ad runs, counts down, and its close button closes a
// full-screen ad or skips a video without its reward. Under a display both panels are drawn and saved.
#include "services/HouseAdPanel.h"

#include "../platform/store/StoreTestSupport.h"
#include "platform/World.h"
#include "platform/backend/WindowedApp.h"
#include "platform/render/Camera.h"
#include "platform/render/RgbImage.h"
#include "platform/render/ScreenCapture.h"
#include "platform/services/HouseAds.h"
#include "platform/services/Services.h"
#include "platform/services/Settings.h"
#include "platform/ui/Button.h"
#include "services/Admobs.h"
#include "support/HiddenWindow.h"

#include <cstdlib>
#include <gtest/gtest.h>

using vh::test::HasDisplay;
using vh::test::HiddenWindowOptions;

namespace vh {
namespace {

// Counts one message name and accepts the others without counting them, so a reward under a wrong
// name leaves the count at 0.
class HouseRewardScreen : public Component {
public:
    int rewards = 0;
    bool OnMessage(std::string_view name) override {
        rewards += name == "X2ScoreReward" ? 1 : 0;
        return true;
    }
};

// Each test starts with both ads loaded and the panel already found. The controller and panel
// belong to the world; the pointers here only refer to them.
class HouseAdPanelTest : public ::testing::Test {
protected:
    test::ScratchFolder folder;
    std::unique_ptr<Stores> stores = test::OpenStores(folder / "ads.db");
    Settings settings;
    World world;
    Admobs* ads = nullptr;
    HouseAdPanel* panel = nullptr;

    void SetUp() override {
        // The screen size is set before the controller creates the panel, and matches the window
        // of the picture test, whose pixel positions depend on it.
        world.input.screenWidth = 1280;
        world.input.screenHeight = 720;
        world.CreateScene("Menu");
        Services::Of(world).UseLocalProviders(*stores, settings);
        ads = world.CreateObject("Admobs")->AddComponent<Admobs>();
        // Set before the first frame, so each ready request shows an ad and no test has to count
        // requests.
        ads->timerset = 1;
        ASSERT_TRUE(world.RunUntil(
            [&] {
                return ads->interstitialAd && ads->interstitialAd->IsLoaded() && ads->rewardedAd &&
                       ads->rewardedAd->IsLoaded();
            },
            120));
        // The controller brings the panel along.
        panel = world.FindObjectOfType<HouseAdPanel>(true);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // panel without checking it again.
        ASSERT_NE(panel, nullptr);
        // The panel lives in the scene that survives level changes, so an ad stays visible when
        // the level beneath it is replaced.
        EXPECT_EQ(panel->sceneObject().scene(), &world.dontDestroyOnLoadScene());
    }
    HouseAds& house() { return *Services::Of(world).houseAds(); }
};

TEST_F(HouseAdPanelTest, TheFullScreenAdShowsCountsDownAndClosesByItsButton) {
    EXPECT_FALSE(panel->isShown());
    ads->ShowAds();
    // The panel picks up the running ad on its next update, so one frame has to pass before it is
    // shown.
    world.RunFrames(1);
    ASSERT_TRUE(panel->isShown());
    EXPECT_EQ(panel->headline(), "Vornhald");
    EXPECT_EQ(panel->countdown(), "Closes in 5 s");
    EXPECT_EQ(panel->closeLabel(), "Close");
    world.RunFrames(90);
    // The countdown rounds up: about 1.5 of the 5 seconds have passed after 91 frames, and the 3.5
    // left read as 4.
    EXPECT_EQ(panel->countdown(), "Closes in 4 s");

    panel->closeButton()->GetComponent<Button>()->Press();
    // The press ends the ad at once, with no frame in between, while the panel itself hides on the
    // next update.
    EXPECT_FALSE(house().isShowing());
    world.RunFrames(1);
    EXPECT_FALSE(panel->isShown());
}

// The same screen asks twice, first skipping and then watching to the end. The final count of 1
// therefore also shows that the skipped video did not pay late.
TEST_F(HouseAdPanelTest, AVideoPaysOnlyWhenWatchedToTheEnd) {
    auto* screen = world.CreateObject("EndPanel")->AddComponent<HouseRewardScreen>();
    ASSERT_TRUE(Admobs::ShowRewardedFor(screen->sceneObject()));
    world.RunFrames(1);
    ASSERT_TRUE(panel->isShown());
    EXPECT_EQ(panel->headline(), "Watch for a reward!");
    EXPECT_EQ(panel->countdown(), "Reward in 15 s");
    EXPECT_EQ(panel->closeLabel(), "Skip");
    // At 60 frames a second this is ten of the fifteen seconds.
    world.RunFrames(600);
    panel->closeButton()->GetComponent<Button>()->Press();
    world.RunFrames(3);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(screen->rewards, 0) << "skipped after ten seconds: no reward";

    // The skipped video is used up, so the next one has to load before the screen can ask again.
    ASSERT_TRUE(world.RunUntil([&] { return ads->rewardedAd && ads->rewardedAd->IsLoaded(); }, 120));
    ASSERT_TRUE(Admobs::ShowRewardedFor(screen->sceneObject()));
    world.RunFrames(15 * 60 + 3);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(screen->rewards, 1);
}

// Drawn under a display: the veil, the card and its banner in their colours. The pictures are saved next
// to the build for a look.
TEST_F(HouseAdPanelTest, BothPanelsAreDrawn) {
    // The drawing needs a real window, so the test is skipped, not failed, on a machine without a
    // display or where the window cannot open.
    if (!HasDisplay())
        GTEST_SKIP() << "no display (DISPLAY is not set)";
    SceneObject* camera = world.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>();
    AppOptions options = HiddenWindowOptions(1280, 720);
    // The window runs the world that SetUp prepared, so the ads and the panel are the same ones
    // the other tests use.
    auto app = WindowedApp::Open(world, options);
    if (app.IsError())
        GTEST_SKIP() << "no window: " << app.GetError().message;

    struct Shot {
        const char* file;
        bool rewarded;
    };
    for (Shot shot : {Shot{"house-ad-fullscreen.png", false}, Shot{"house-ad-rewarded.png", true}}) {
        SCOPED_TRACE(shot.file);
        // Both ads are awaited in each round, because the skip that ends the first picture leaves
        // a new ad to load.
        ASSERT_TRUE(world.RunUntil(
            [&] {
                return ads->interstitialAd && ads->interstitialAd->IsLoaded() && ads->rewardedAd &&
                       ads->rewardedAd->IsLoaded();
            },
            120));
        if (shot.rewarded)
            ads->RewardShow();
        else
            ads->ShowAds();
        // Three frames go through the app and not the world alone, so that the panel updates and
        // is drawn before the picture is taken.
        for (int i = 0; i < 3; ++i)
            app.Value()->RunFrame(1.0 / 60.0);
        RgbImage image = ScreenCapture::Of(world).Capture();
        // The pixel positions below are fixed for this width, so a picture of another size ends
        // the test here.
        ASSERT_EQ(image.width, 1280);
        auto saved = WritePng(image, std::string(VH_BINARY_DIR) + "/" + shot.file);
        EXPECT_FALSE(saved.IsError());
        // The corner lies outside the card, so this pixel shows the veil over the scene.
        Color veil = image.GetPixel(20, 20);
        EXPECT_LT(veil.r + veil.g + veil.b, 0.4f) << "the screen behind is veiled";
        // The banner across the top of the card.
        Color banner = image.GetPixel(640, 720 / 2 - 235 + 20);
        // The sample is taken at x 640, the middle, and y 360 - 235 + 20 = 145, which is 20 pixels
        // below the card's upper edge. Red must be strong and well above blue, which tells the
        // banner from the blue card.
        EXPECT_GT(banner.r, 0.7f);
        EXPECT_GT(banner.r, banner.b + 0.4f);
        Color card = image.GetPixel(300, 460);
        EXPECT_GT(card.b, card.r) << "the card's blue";
        // Ends this ad so that the next round can show its own, and two frames let the close be
        // handled.
        house().Skip();
        world.RunFrames(2);
    }
}

} // namespace
} // namespace vh
