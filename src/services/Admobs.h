// The ads controller of a menu or level scene: keeps one full-screen ad and one rewarded video loaded, shows
// the full-screen ad on every timerset-th ready request (the count survives restarts as "xtimer"), and hands
// an earned reward to the screen that asked, as a named message to its object.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/services/Ads.h"

#include <memory>
#include <string>
#include <string_view>

namespace vh {

class Admobs : public Component {
public:
    // Settings (content/settings.json) fill the identifiers a scene leaves empty; only the Android units
    // are used.
    std::string appid_android, banner_adid_android, inter_adid_android, reward_adid_android;
    std::string appid_ios, banner_adid_ios, inter_adid_ios, reward_adid_ios;
    int timerset = 3;
    int timer = 0;
    // Reserved for app-open and rewarded-interstitial formats; no flow uses them.
    float APPOPEN_TIMEOUT = 4.0f * 3600.0f;
    float deltaTime = 0.0f;
    bool isShowingAppOpenAd = false;

    std::unique_ptr<BannerAd> bannerView;
    std::unique_ptr<FullScreenAd> interstitialAd;
    std::unique_ptr<RewardedAd> rewardedAd;

    Event<> OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdFailedToShowEvent, OnUserEarnedRewardEvent,
        OnAdClosedEvent;

    bool showFpsMeter = true;
    Ref<SceneObject> callBaclObject;
    std::string callBackFunc;
    bool isRewardForX2 = false;

    static constexpr const char* kTimerKey = "xtimer";

    void Start() override;
    void OnDestroy() override;

    void HandleInitCompleteAction();
    void RequestInterstitial();
    void ShowAds();
    void RequestRewardBasedVideo();
    void RewardShow();
    // A standard banner at the bottom of the screen; no flow of the game asks for one.
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void PrintStatus(std::string_view message);
    void OnAppStateChanged(std::string_view state);

    // The first controller in the scenes, or none.
    static Admobs* Find(World& world);
    // What a screen does to ask for a video: the reward comes back to `caller` as the message `message`.
    // False (and nothing shown) when the scene has no controller.
    static bool ShowRewardedFor(SceneObject& caller, std::string message = "X2ScoreReward");

private:
    AdProvider* Provider() const;
    // Provider callbacks may arrive on any thread; the work runs on the main thread in the next frame and
    // only while this controller lives.
    template <typename Fn> auto OnMain(Fn fn);
    void SaveTimer();
    void DeliverReward(int video);

    // Counts rewarded videos, so a late callback of an old one is recognised.
    int videoNumber_ = 0;
    int rewardedVideo_ = -1;
    EventToken appState_;
};

} // namespace vh
