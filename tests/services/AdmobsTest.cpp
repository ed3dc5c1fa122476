// The ads controller over the house ads: the "xtimer" cap, the next request after a close, rewards that reach
// the screen that asked exactly once and only for a finished video, and callbacks from other threads.
#include "services/Admobs.h"

#include "../platform/store/StoreTestSupport.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/services/HouseAds.h"
#include "platform/services/Services.h"
#include "platform/services/Settings.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

// A screen that counts the messages it receives.
class RewardScreen : public Component {
public:
    // The names stay in order of arrival with duplicates kept, so a reward paid twice shows up as
    // two entries and an unexpected message breaks the comparison with the expected list.
    std::vector<std::string> received;
    bool OnMessage(std::string_view name) override {
        received.emplace_back(name);
        return true;
    }
};

// Members are destroyed in reverse order of declaration, so the world goes before the stores its
// providers use, and the stores close before their folder goes. The world is held by pointer
// because some tests replace it in mid-test.
class AdmobsTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::unique_ptr<Stores> stores = OpenStores(folder / "ads.db");
    Settings settings;
    std::unique_ptr<World> world;
    LogCapture log;

    // The settings are filled in before UseLocalProviders receives them. The two durations fix the
    // frame counts used below: at 60 frames a second, 5 * 60 frames play out a full-screen ad and
    // 15 * 60 a video. The table test also calls this by hand to get a new world over the same
    // stores.
    void SetUp() override {
        settings.ads.interstitialAndroid = "unit-full";
        settings.ads.rewardedAndroid = "unit-video";
        settings.ads.fullScreenSeconds = 5.0f;
        settings.ads.rewardedSeconds = 15.0f;
        world = std::make_unique<World>();
        Services::Of(*world).UseLocalProviders(*stores, settings);
    }

    // Looks the provider up on each call, so it follows a replaced world. It dereferences the
    // result and so needs a world on which UseLocalProviders has run.
    HouseAds& house() { return *Services::Of(*world).houseAds(); }
    PreferenceStore& prefs() { return stores->preferences(); }

    // Runs no frame, so timerset and other fields can still be set before the controller first
    // updates. Callers then wait for the ads they need.
    Admobs* MakeAds(int timerset) {
        auto* ads = world->CreateObject("Admobs")->AddComponent<Admobs>();
        ads->timerset = timerset;
        return ads;
    }
    // The pointer is tested first because interstitialAd is null until an ad has been requested.
    bool FullScreenReady(Admobs* ads) { return ads->interstitialAd && ads->interstitialAd->IsLoaded(); }
    // Needs a loaded full-screen ad but merely an existing video object, whose callbacks can then
    // be taken. A test that plays a video must use WaitVideoReady instead. A failed assertion here
    // leaves this helper, not the calling test.
    void WaitReady(Admobs* ads) {
        ASSERT_TRUE(world->RunUntil([&] { return FullScreenReady(ads) && ads->rewardedAd; }, 120));
    }
    void WaitVideoReady(Admobs* ads) {
        ASSERT_TRUE(world->RunUntil([&] { return ads->rewardedAd && ads->rewardedAd->IsLoaded(); }, 120));
    }
    // Shows nothing or one full-screen ad; the player closes it and the next one loads.
    bool Request(Admobs* ads) {
        // The result is read before Skip, which ends the ad. Waiting for the next ad matters too:
        // a request made while one is loading does not move the counter, which would shift the
        // later results of a sequence.
        ads->ShowAds();
        bool shown = house().isShowing();
        if (shown) {
            house().Skip();
            WaitReady(ads);
        }
        return shown;
    }
};

// The rule behind the table: a ready request shows when the counter is 1 or less and resets it to
// timerset, otherwise it takes one off. With no saved value the count starts at timerset. For
// timerset 3 the counter runs 3, 2, 1, then an ad shows and it is 3 again; after the seventh
// request it stands at 2.
TEST_F(AdmobsTest, TheCapShowsEveryNthReadyRequestFromTheSavedCounter) {
    struct Case {
        const char* name;
        // An empty value means the key is absent, which differs from a saved 0: the first counts
        // down from timerset, the second shows at once.
        std::optional<int> saved;
        int timerset;
        std::vector<bool> shown;
        int savedAfter;
    };
    const Case cases[] = {
        {"fresh counter", std::nullopt, 3, {false, false, true, false, false, true, false}, 2},
        {"saved 0 shows at once and resets", 0, 3, {true, false, false, true}, 3},
        {"saved below 0 shows at once", -4, 2, {true, false, true}, 2},
        {"saved 1 shows at once", 1, 3, {true, false}, 2},
        {"saved 2 counts on", 2, 3, {false, true}, 3},
        {"every request", std::nullopt, 1, {true, true, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives the world of a single case, so the counter left by the previous case
        // has to be cleared first.
        ASSERT_FALSE(prefs().DeleteAll().IsError());
        if (c.saved) {
            // Written before the controller exists, so that it starts from this value.
            ASSERT_FALSE(prefs().SetInt("xtimer", *c.saved).IsError());
        }
        // Replaces the world made by the automatic SetUp, or the one reset at the end of the
        // previous case, with a new one whose controller has no history.
        SetUp();
        Admobs* ads = MakeAds(c.timerset);
        WaitReady(ads);
        std::vector<bool> shown;
        for (size_t i = 0; i < c.shown.size(); ++i)
            shown.push_back(Request(ads));
        EXPECT_EQ(shown, c.shown);
        // The fallback of -100 matches no expected value, so a counter that was never written
        // fails the check.
        EXPECT_EQ(prefs().GetInt("xtimer", -100), c.savedAfter) << "the counter is saved after every request";
        // Without this, SetUp would build the next world while the old one still existed, because
        // the assignment destroys the old world last. The old controller must be gone before the
        // next case rewrites the preferences.
        world.reset();
    }
}

// The saved 1 would show an ad on the next ready request. That nothing shows and the 1 survives
// therefore proves that readiness is checked before the counter is touched.
TEST_F(AdmobsTest, ARequestWhileTheAdIsLoadingLeavesTheCounterAlone) {
    ASSERT_FALSE(prefs().SetInt("xtimer", 1).IsError());
    Admobs* ads = MakeAds(3);
    WaitReady(ads);
    // A fresh request: the new ad loads on the provider's next tick.
    ads->RequestInterstitial();
    // No frame has run since the request, so the new ad cannot have loaded yet.
    ASSERT_FALSE(ads->interstitialAd->IsLoaded());

    ads->ShowAds();
    EXPECT_FALSE(house().isShowing());
    // Both the counter in memory and the saved one must stay, or the two would disagree after a
    // restart.
    EXPECT_EQ(ads->timer, 1);
    EXPECT_EQ(prefs().GetInt("xtimer"), 1);
    EXPECT_TRUE(log.Contains("Interstitial ad is not ready yet."));

    // A failed load is no better than a pending one.
    house().FailNextLoads(1);
    ads->RequestInterstitial();
    // The failure arrives through the provider's ticks, so a few frames must pass before it is
    // logged.
    world->RunFrames(3);
    ASSERT_FALSE(ads->interstitialAd->IsLoaded());
    ads->ShowAds();
    EXPECT_EQ(prefs().GetInt("xtimer"), 1);
    EXPECT_TRUE(log.Contains("Interstitial ad failed to load with error: No fill"));

    // Loaded at last, the saved 1 shows it.
    ads->RequestInterstitial();
    WaitReady(ads);
    ads->ShowAds();
    EXPECT_TRUE(house().isShowing());
    // Showing reset the counter to the timerset of 3.
    EXPECT_EQ(prefs().GetInt("xtimer"), 3);
}

// With timerset 1 each ready request shows an ad, so the cap plays no part here.
TEST_F(AdmobsTest, ClosingAFullScreenAdRequestsTheNext) {
    Admobs* ads = MakeAds(1);
    WaitReady(ads);
    int closedHooks = 0;
    EventToken token = ads->OnAdClosedEvent.Subscribe([&] { ++closedHooks; });

    ads->ShowAds();
    ASSERT_TRUE(house().isShowing());
    // The countdown closes it by itself.
    world->RunFrames(5 * 60 + 2);
    // The 302 frames cover the 5 seconds of the ad plus two frames for the close to be handled.
    EXPECT_FALSE(house().isShowing());
    EXPECT_TRUE(log.Contains("Interstitial ad closed."));
    // One request comes from the controller's start and one from the close.
    EXPECT_EQ(log.Count("Requesting Interstitial ad."), 2);
    EXPECT_EQ(closedHooks, 1);
    ASSERT_NE(ads->interstitialAd, nullptr);
    WaitReady(ads);
    ads->ShowAds();
    EXPECT_TRUE(house().isShowing()) << "the next ad is ready to show";
}

// Three videos in a row go to the same screen, whose list is never cleared. Each check therefore
// also proves that the earlier videos added nothing late.
TEST_F(AdmobsTest, TheRewardReachesTheAskingScreenOnceAndOnlyForAFinishedVideo) {
    Admobs* ads = MakeAds(3);
    WaitVideoReady(ads);
    auto* screen = world->CreateObject("EndPanel")->AddComponent<RewardScreen>();

    // Skipped: no reward, and the next video is requested.
    ASSERT_TRUE(Admobs::ShowRewardedFor(screen->sceneObject()));
    ASSERT_TRUE(house().isShowingRewarded());
    // One second of the fifteen has played, so the skip falls well before the reward is due.
    world->RunFrames(60);
    house().Skip();
    // Rewards are delivered on a later frame, so the empty list means something only after some
    // frames have run.
    world->RunFrames(3);
    EXPECT_TRUE(screen->received.empty());
    WaitVideoReady(ads);

    // Watched to the end: one message of the asked name.
    ASSERT_TRUE(Admobs::ShowRewardedFor(screen->sceneObject(), "X2ScoreReward"));
    world->RunFrames(15 * 60 + 3);
    EXPECT_EQ(screen->received, std::vector<std::string>{"X2ScoreReward"});

    // A provider that reports the same video twice still pays once.
    WaitVideoReady(ads);
    ASSERT_TRUE(Admobs::ShowRewardedFor(screen->sceneObject(), "DoubleGears"));
    // A copy of the callback is taken so that it can be called twice, whatever the controller does
    // with the ad after the first call.
    auto reward = ads->rewardedAd->onUserEarnedReward;
    reward("Gears", 1.0);
    reward("Gears", 1.0);
    world->RunFrames(2);
    EXPECT_EQ(screen->received, (std::vector<std::string>{"X2ScoreReward", "DoubleGears"}));
}

// The panel is destroyed while its video is still running, so the reward comes due with no
// receiver. The controller must notice this instead of using the dead object.
TEST_F(AdmobsTest, ARewardForAScreenThatIsGoneIsDroppedQuietly) {
    Admobs* ads = MakeAds(3);
    WaitVideoReady(ads);
    SceneObject* panel = world->CreateObject("Panel");
    panel->AddComponent<RewardScreen>();
    ASSERT_TRUE(Admobs::ShowRewardedFor(*panel));
    world->Destroy(panel);
    world->RunFrames(15 * 60 + 3);
    EXPECT_TRUE(log.Contains("Admobs: the screen that asked for the reward is gone"));
}

// The provider's thread may call at any moment, while scene objects belong to the main thread. The
// callbacks therefore have to queue their work, and the next frame carries it out.
TEST_F(AdmobsTest, CallbacksFromAnotherThreadRunOnTheMainThreadNextFrame) {
    Admobs* ads = MakeAds(3);
    WaitReady(ads);
    auto* screen = world->CreateObject("Menu")->AddComponent<RewardScreen>();
    // The receiver and message name are set directly, so the callbacks can be tested without
    // showing a video.
    ads->callBaclObject = &screen->sceneObject();
    ads->callBackFunc = "X2ScoreReward";
    int closedHooks = 0;
    EventToken token = ads->OnAdClosedEvent.Subscribe([&] { ++closedHooks; });

    auto reward = ads->rewardedAd->onUserEarnedReward;
    auto closed = ads->rewardedAd->onAdClosed;
    std::thread provider([&] {
        reward("Gears", 1.0);
        closed();
    });
    // Joining first means both callbacks have returned before the checks. The empty list then
    // shows that the work was deferred, not that the thread was late.
    provider.join();
    EXPECT_TRUE(screen->received.empty()) << "nothing touches the scene from the provider's thread";
    EXPECT_EQ(closedHooks, 0);

    world->RunFrames(1);
    EXPECT_EQ(screen->received, std::vector<std::string>{"X2ScoreReward"});
    EXPECT_EQ(closedHooks, 1);
}

// The new world never gets UseLocalProviders, so house() must not be called in this test.
TEST_F(AdmobsTest, WithoutAProviderTheControllerLogsAndStaysIdle) {
    world = std::make_unique<World>();
    Admobs* ads = MakeAds(3);
    world->RunFrames(10);
    ads->ShowAds();
    ads->RewardShow();
    EXPECT_EQ(ads->interstitialAd, nullptr);
    EXPECT_TRUE(log.Contains("Admobs: no ad provider; ads are off"));
    EXPECT_TRUE(log.Contains("Rewarded ad is not ready yet."));
    auto* screen = world->CreateObject("Menu");
    // The result is true although no video can play: it tells that a controller was found. The
    // next test has no controller and gets false.
    EXPECT_TRUE(Admobs::ShowRewardedFor(*screen));
}

TEST(AdmobsSceneTest, ShowRewardedForWithoutAControllerShowsNothing) {
    World world;
    LogCapture log;
    SceneObject* screen = world.CreateObject("Menu");
    EXPECT_FALSE(Admobs::ShowRewardedFor(*screen));
    EXPECT_TRUE(log.Contains("No Admobs in the scene; no video to show"));
}

// The unit id is set before the first frame, and the other two ads finish loading before the
// banner is requested.
TEST_F(AdmobsTest, ABannerShowsAtTheBottomOnceLoadedAndOnlyTheNewestIsHeld) {
    Admobs* ads = MakeAds(3);
    ads->banner_adid_android = "unit-banner";
    WaitReady(ads);
    WaitVideoReady(ads);
    int loaded = 0;
    // Subscribing after the other ads are ready keeps their loads out of the count, so the
    // expected 1 belongs to the banner.
    EventToken counting = ads->OnAdLoadedEvent.Subscribe([&] { ++loaded; });
    ads->RequestBanner();
    EXPECT_TRUE(log.Contains("Requesting Banner ad."));
    EXPECT_EQ(house().shownBanner(), nullptr) << "a banner shows once it has loaded";
    world->RunFrames(3);
    const BannerAd* shown = house().shownBanner();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->unitId(), "unit-banner");
    EXPECT_EQ(shown->position(), BannerAd::Position::Bottom);
    EXPECT_EQ(loaded, 1);

    ads->HideBanner();
    EXPECT_EQ(house().shownBanner(), nullptr);
    ads->ShowBanner();
    // The same address proves that hiding keeps the loaded banner and showing brings it back. The
    // pointer is not used after the next request, which replaces that banner.
    EXPECT_EQ(house().shownBanner(), shown);
    // A second request replaces the first banner rather than stacking another.
    ads->RequestBanner();
    world->RunFrames(3);
    ASSERT_NE(house().shownBanner(), nullptr);
    EXPECT_EQ(house().shownBanner(), ads->bannerView.get());
    ads->DestroyBanner();
    EXPECT_EQ(house().shownBanner(), nullptr);
    EXPECT_EQ(ads->bannerView, nullptr);
}

TEST_F(AdmobsTest, TheAppStateReachesTheControllerAndAVideoWaitsWhileNobodyWatches) {
    Admobs* ads = MakeAds(3);
    WaitVideoReady(ads);
    ads->RewardShow();
    ASSERT_TRUE(house().isShowingRewarded());
    float before = house().secondsLeft();
    Application::SetState(AppState::Background);
    // Two seconds pass, which would take the countdown from 15 to about 13 if it ran in the
    // background.
    world->RunFrames(120);
    EXPECT_TRUE(log.Contains("App State is Background"));
    EXPECT_FLOAT_EQ(house().secondsLeft(), before) << "the video does not run out behind other windows";
    Application::SetState(AppState::Foreground);
    world->RunFrames(2);
    EXPECT_TRUE(log.Contains("App State is Foreground"));
    EXPECT_LT(house().secondsLeft(), before);

    // A gone controller hears nothing more.
    world->Destroy(&ads->sceneObject());
    // The destruction gets a frame to take effect before the log is cleared and the state changes
    // again.
    world->RunFrames(1);
    log.Clear();
    Application::SetState(AppState::Background);
    world->RunFrames(2);
    // The application state belongs to no single world and outlasts this test, so it ends in the
    // foreground for those that follow.
    Application::SetState(AppState::Foreground);
    EXPECT_FALSE(log.Contains("App State is"));
}

} // namespace
} // namespace vh
