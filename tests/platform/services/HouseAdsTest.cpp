// House ads: SDK-shaped callbacks, loads that finish on the next tick, the countdown, rewards and failures.
#include "platform/services/HouseAds.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vh {
namespace {

// Plays house ads against a hand-driven clock: nothing loads, counts down or closes until Tick is
// called. An ad goes through Load, a tick that finishes the load, Show, and then a countdown that
// ends in the closed callback. The fixture writes each callback into one shared list, so the tests
// check the order of events as well as their presence. One HouseAds object owns the screen, and
// its state tells whether an ad is showing and for how long.
constexpr float kFrame = 1.0f / 60.0f;

class HouseAdsTest : public ::testing::Test {
protected:
    // Seconds on screen: 5 for an interstitial and 15 for a rewarded ad.
    HouseAds ads{5.0f, 15.0f};
    std::vector<std::string> calls;

    // The handlers write to this fixture's list, so several ads recorded in one test share a
    // single timeline. The reward handler is attached under if constexpr, since the template must
    // also compile for ads without that member.
    template <typename Ad> void Record(Ad& ad) {
        ad.onAdLoaded = [this] { calls.push_back("loaded"); };
        ad.onAdFailedToLoad = [this](const std::string& message) { calls.push_back("failed to load: " + message); };
        ad.onAdOpening = [this] { calls.push_back("opening"); };
        ad.onAdClosed = [this] { calls.push_back("closed"); };
        ad.onAdFailedToShow = [this] { calls.push_back("failed to show"); };
        ad.onAdImpression = [this] { calls.push_back("impression"); };
        if constexpr (std::is_same_v<Ad, RewardedAd>)
            ad.onUserEarnedReward = [this](const std::string& type, double amount) {
                // The cast drops the decimals, so an amount of 1.0 reads as "reward Gears 1".
                calls.push_back("reward " + type + " " + std::to_string(static_cast<int>(amount)));
            };
    }
    // Ticks until the showing ad is gone; the number of frames it took.
    int RunAd() {
        int frames = 0;
        // The frame limit turns an ad that never closes into a failed check instead of an endless
        // loop.
        while (ads.isShowing() && frames < 100000) {
            ads.Tick(kFrame);
            ++frames;
        }
        return frames;
    }
};

TEST_F(HouseAdsTest, AFullScreenAdLoadsShowsCountsDownAndCloses) {
    bool ready = false;
    ads.Initialize([&] { ready = true; });
    EXPECT_FALSE(ready);
    ads.Tick(kFrame);
    EXPECT_TRUE(ready);

    auto ad = ads.CreateInterstitial("house-interstitial-android");
    Record(*ad);
    ad->Load();
    EXPECT_FALSE(ad->IsLoaded()) << "a load finishes on a later tick";
    ads.Tick(kFrame);
    EXPECT_TRUE(ad->IsLoaded());

    ad->Show();
    EXPECT_TRUE(ads.isShowing());
    EXPECT_FALSE(ads.isShowingRewarded());
    EXPECT_FLOAT_EQ(ads.secondsLeft(), 5.0f);
    ads.Tick(2.0f);
    EXPECT_FLOAT_EQ(ads.secondsLeft(), 3.0f);
    int frames = RunAd();
    // The 3 s left at 60 frames per second make 180 frames; the slack of one absorbs float
    // rounding.
    EXPECT_NEAR(frames, 180, 1);
    EXPECT_FALSE(ad->IsLoaded()) << "an ad shows once";
    EXPECT_EQ(calls, (std::vector<std::string>{"loaded", "opening", "impression", "closed"}));
}

TEST_F(HouseAdsTest, AVideoPaysOnlyWhenItRunsToItsEnd) {
    struct Case {
        bool skip;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false, {"loaded", "opening", "impression", "reward Gears 1", "closed"}},
        {true, {"loaded", "opening", "impression", "closed"}},
    };
    for (const Case& c : cases) {
        // Both cases write to the same list, so the first case's events must go.
        calls.clear();
        auto ad = ads.CreateRewarded("house-rewarded-android");
        Record(*ad);
        ad->Load();
        ads.Tick(kFrame);
        ad->Show();
        EXPECT_TRUE(ads.isShowingRewarded());
        EXPECT_FLOAT_EQ(ads.secondsLeft(), 15.0f);
        // One of the 15 seconds has run, so a skip comes well before the end, and the ad then
        // closes without a reward.
        ads.Tick(1.0f);
        if (c.skip)
            ads.Skip();
        RunAd();
        EXPECT_EQ(calls, c.expected) << (c.skip ? "skipped" : "watched");
    }
}

TEST_F(HouseAdsTest, FailuresAreReportedNotThrown) {
    auto ad = ads.CreateInterstitial("unit");
    Record(*ad);
    // Showing an ad that was never loaded ends in a callback, the first entry of the expected
    // list.
    ad->Show();
    // Only the next load fails; the second Load on the same ad succeeds.
    ads.FailNextLoads(1, "No fill");
    ad->Load();
    ads.Tick(kFrame);
    EXPECT_FALSE(ad->IsLoaded());
    ad->Load();
    ads.Tick(kFrame);
    EXPECT_TRUE(ad->IsLoaded());

    // Only one ad is on screen at a time.
    auto other = ads.CreateInterstitial("unit");
    Record(*other);
    other->Load();
    ads.Tick(kFrame);
    // Both ads are loaded at this point, so the second Show fails only because the screen is
    // taken.
    ad->Show();
    other->Show();
    EXPECT_EQ(calls, (std::vector<std::string>{"failed to show", "failed to load: No fill", "loaded", "loaded",
                                               "opening", "impression", "failed to show"}));
}

TEST_F(HouseAdsTest, AHandlerMayReplaceTheAdItIsCalledFor) {
    // The controller's pattern: on close, drop the ad and request the next one.
    std::unique_ptr<FullScreenAd> ad;
    int closes = 0;
    // A named std::function lets the close handler start the next request. It is captured by
    // reference and must outlive the ads that hold the handler.
    std::function<void()> request = [&] {
        // When called from the close handler, this assignment destroys the ad whose callback is
        // still running, so HouseAds must not touch that ad afterwards.
        ad = ads.CreateInterstitial("unit");
        ad->onAdClosed = [&] {
            ++closes;
            request();
        };
        ad->Load();
    };
    request();
    ads.Tick(kFrame);
    ad->Show();
    RunAd();
    EXPECT_EQ(closes, 1);
    // The load requested inside the close handler finishes on this tick.
    ads.Tick(kFrame);
    EXPECT_TRUE(ad->IsLoaded());

    // Destroying the showing ad takes it off screen without callbacks.
    ad->Show();
    ad->Destroy();
    EXPECT_FALSE(ads.isShowing());
    ad.reset();
    // Longer than the whole 5 s countdown: had it kept running for the destroyed ad, another close
    // would have been counted.
    ads.Tick(10.0f);
    EXPECT_EQ(closes, 1);
}

} // namespace
} // namespace vh
