// Ad requests, the frequency cap and reward delivery over whichever ad provider the world's services hold.
#include "services/Admobs.h"

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/services/Settings.h"
#include "platform/store/PreferenceStore.h"
#include "services/HouseAdPanel.h"

namespace vh {

namespace {

// The paid-event line keeps its odd unclosed parenthesis: log readers match it as it is.
std::string PaidEventText(std::string_view what, const std::string& currency, int64_t valueMicros) {
    // The amount stays in micros, unconverted: 5000 in USD ends the line with "(currency: USD,
    // value: 5000".
    return std::string(what) + " (currency: " + currency + ", value: " + std::to_string(valueMicros);
}

void FillIfEmpty(std::string& field, const std::string& setting) {
    if (field.empty())
        field = setting;
}

} // namespace

// Wraps fn in a callable that accepts whatever arguments a provider callback passes. The services
// pointer is fetched here, while the caller still runs on the main thread, so the callback itself
// only copies and posts. The Ref is resolved inside the posted job, and a controller destroyed in
// the meantime simply drops the call.
template <typename Fn> auto Admobs::OnMain(Fn fn) {
    Services* services = &Services::Of(world());
    Ref<Admobs> self(this);
    return [services, self, fn](auto&&... args) {
        // Arguments are copied: the provider's own values may not outlive its call.
        services->Post([self, fn, args...]() mutable {
            if (Admobs* a = self.Get())
                fn(*a, args...);
        });
    };
}

AdProvider* Admobs::Provider() const {
    return Services::Of(world()).ads();
}

void Admobs::Start() {
    Services& services = Services::Of(world());
    if (const Settings* settings = services.settings()) {
        const AdSettings& s = settings->ads;
        FillIfEmpty(appid_android, s.appIdAndroid);
        FillIfEmpty(banner_adid_android, s.bannerAndroid);
        FillIfEmpty(inter_adid_android, s.interstitialAndroid);
        FillIfEmpty(reward_adid_android, s.rewardedAndroid);
        FillIfEmpty(appid_ios, s.appIdIos);
        FillIfEmpty(banner_adid_ios, s.bannerIos);
        FillIfEmpty(inter_adid_ios, s.interstitialIos);
        FillIfEmpty(reward_adid_ios, s.rewardedIos);
    }
    PreferenceStore* preferences = services.preferences();
    // The count goes on from the stored value. Without a store, or with nothing saved yet, it
    // begins at a full timerset. This is set before the provider check, so the fields are filled
    // even when ads are off.
    timer = preferences ? preferences->GetInt(kTimerKey, timerset) : timerset;

    AdProvider* provider = Provider();
    if (!provider) {
        Log::Warning("Admobs: no ad provider; ads are off", this);
        return;
    }
    // The local ads need their panel on screen; one serves every scene.
    HouseAdPanel::EnsureFor(world());
    // The token keeps this subscription until OnDestroy resets it.
    appState_ = provider->SubscribeAppState(
        OnMain([](Admobs& a, AppState state) { a.OnAppStateChanged(Application::StateName(state)); }));
    Services* hub = &services;
    Ref<Admobs> self(this);
    // No ad is requested before the provider reports that it is ready. The callback repeats the
    // pattern of OnMain by hand: it only posts, and the controller is looked up when the job runs.
    provider->Initialize([hub, self] {
        hub->Post([self] {
            if (Admobs* a = self.Get())
                a->HandleInitCompleteAction();
        });
    });
}

void Admobs::OnDestroy() {
    // The ad objects go with the controller; their callbacks would find nothing to call.
    appState_.Reset();
    DestroyBanner();
    if (interstitialAd)
        interstitialAd->Destroy();
    interstitialAd.reset();
    rewardedAd.reset();
}

// The first requests go out two queue jobs later, because the posted callable is itself an OnMain
// wrapper that posts again when it runs.
void Admobs::HandleInitCompleteAction() {
    Log::Info("Initialization complete.", this);
    Services::Of(world()).Post(OnMain([](Admobs& a) {
        a.RequestInterstitial();
        a.RequestRewardBasedVideo();
    }));
}

// Replaces the held full-screen ad with a new one and starts loading it. It runs after
// initialization and again after each close, which is how one ad is kept in stock.
void Admobs::RequestInterstitial() {
    AdProvider* provider = Provider();
    if (!provider)
        return;
    Log::Info("Requesting Interstitial ad.", this);
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
    interstitialAd = provider->CreateInterstitial(inter_adid_android);
    FullScreenAd& ad = *interstitialAd;
    // Every handler is attached before Load, so an answer that comes while Load is still running
    // finds its handler in place.
    ad.onAdLoaded = OnMain([](Admobs& a) {
        Log::Info("Interstitial ad loaded.", &a);
        a.OnAdLoadedEvent.Raise();
    });
    ad.onAdFailedToLoad = OnMain([](Admobs& a, const std::string& message) {
        Log::Info("Interstitial ad failed to load with error: " + message, &a);
        a.OnAdFailedToLoadEvent.Raise();
    });
    ad.onAdOpening = OnMain([](Admobs& a) {
        Log::Info("Interstitial ad opening.", &a);
        a.OnAdOpeningEvent.Raise();
    });
    ad.onAdClosed = OnMain([](Admobs& a) {
        Log::Info("Interstitial ad closed.", &a);
        // This runs as a queued job, after the ad's own callback has returned, so the ad is not
        // destroyed in the middle of its own call.
        if (a.interstitialAd) {
            a.interstitialAd->Destroy();
            a.interstitialAd.reset();
        }
        // The next ad is requested before the event goes out, so listeners run with the
        // replacement already under way.
        a.RequestInterstitial();
        a.OnAdClosedEvent.Raise();
    });
    ad.onAdImpression = OnMain([](Admobs& a) { Log::Info("Interstitial ad recorded an impression.", &a); });
    ad.onAdFailedToShow = OnMain([](Admobs& a) { Log::Info("Interstitial ad failed to show.", &a); });
    ad.onAdPaid = OnMain([](Admobs& a, const std::string& currency, int64_t value) {
        Log::Info(PaidEventText("Interstitial ad received a paid event.", currency, value), &a);
    });
    ad.Load();
    Log::Info("Leule", this);
}

// Only requests made while an ad is ready are counted. With timerset 3 the counter goes 3 to 2, 2
// to 1, then 1 to 0, and that third request shows the ad and sets it back to 3.
void Admobs::ShowAds() {
    if (!interstitialAd || !interstitialAd->IsLoaded()) {
        Log::Info("Interstitial ad is not ready yet.", this);
        return;
    }
    int before = timer;
    --timer;
    // The second test covers a counter that starts at zero or below: 0 drops to -1 and shows at
    // once. So a timerset of 0 shows an ad on every ready request.
    if (before == 1 || timer < 0) {
        interstitialAd->Show();
        Log::Info("Showroi", this);
        timer = timerset;
    }
    // Saved after each counted request, shown or not, so quitting between two ads does not restart
    // the count.
    SaveTimer();
}

// A missing store or a failed write does not stop the ads; the count then lives only in this
// controller.
void Admobs::SaveTimer() {
    PreferenceStore* preferences = Services::Of(world()).preferences();
    if (!preferences)
        return;
    auto saved = preferences->SetInt(kTimerKey, timer);
    if (saved.IsError())
        Log::Warning("Admobs: cannot save the ad counter: " + saved.GetError().message, this);
}

void Admobs::RequestRewardBasedVideo() {
    AdProvider* provider = Provider();
    if (!provider)
        return;
    // Numbering begins at 1, so the initial -1 in rewardedVideo_ matches no video and the first
    // reward goes through.
    int video = ++videoNumber_;
    rewardedAd = provider->CreateRewarded(reward_adid_android);
    RewardedAd& ad = *rewardedAd;
    ad.onAdLoaded = OnMain([](Admobs& a) { a.OnAdLoadedEvent.Raise(); });
    ad.onAdFailedToLoad = OnMain([](Admobs& a, const std::string&) { a.OnAdFailedToLoadEvent.Raise(); });
    ad.onAdOpening = OnMain([](Admobs& a) { a.OnAdOpeningEvent.Raise(); });
    ad.onAdFailedToShow = OnMain([](Admobs& a) { a.OnAdFailedToShowEvent.Raise(); });
    ad.onAdClosed = OnMain([](Admobs& a) {
        // Asking for the next video raises videoNumber_, but the closed one keeps its own number
        // in its reward handler.
        a.RequestRewardBasedVideo();
        a.OnAdClosedEvent.Raise();
    });
    // The number is captured by value, so a reward reported after its video has closed still
    // arrives under the right number.
    ad.onUserEarnedReward = OnMain([video](Admobs& a, const std::string&, double) { a.DeliverReward(video); });
    ad.onAdImpression = nullptr;
    ad.onAdPaid = [](const std::string& currency, int64_t value) {
        (void)PaidEventText("Rewarded ad received a paid event.", currency, value);
    };
    ad.Load();
}

void Admobs::DeliverReward(int video) {
    // One reward per video, however often a provider reports it.
    if (rewardedVideo_ == video)
        return;
    // Marked before the message is sent, so a handler that leads back here cannot collect twice
    // for the same video. If video 1 is reported twice, the second report stops at the check
    // above, while video 2 passes.
    rewardedVideo_ = video;
    // The asking object may have been destroyed while the video ran, for example by a scene
    // change. Its message is then lost, but the event below is raised either way.
    if (SceneObject* target = callBaclObject.Get()) {
        if (!callBackFunc.empty())
            target->SendMessage(callBackFunc);
    } else {
        Log::Warning("Admobs: the screen that asked for the reward is gone", this);
    }
    OnUserEarnedRewardEvent.Raise();
}

void Admobs::RewardShow() {
    if (!rewardedAd) {
        Log::Info("Rewarded ad is not ready yet.", this);
        return;
    }
    rewardedAd->Show();
}

void Admobs::RequestBanner() {
    AdProvider* provider = Provider();
    if (!provider)
        return;
    Log::Info("Requesting Banner ad.", this);
    // The old banner goes first, so the controller holds at most one.
    DestroyBanner();
    bannerView = provider->CreateBanner(banner_adid_android, BannerAd::Position::Bottom);
    BannerAd& banner = *bannerView;
    banner.onAdLoaded = OnMain([](Admobs& a) { a.OnAdLoadedEvent.Raise(); });
    banner.onAdFailedToLoad = OnMain([](Admobs& a, const std::string&) { a.OnAdFailedToLoadEvent.Raise(); });
    banner.onAdOpening = OnMain([](Admobs& a) { a.OnAdOpeningEvent.Raise(); });
    banner.onAdClosed = OnMain([](Admobs& a) { a.OnAdClosedEvent.Raise(); });
    banner.onAdPaid = OnMain([](Admobs& a, const std::string& currency, int64_t value) {
        Log::Info(PaidEventText("Banner ad received a paid event.", currency, value), &a);
    });
    banner.Load();
}

void Admobs::ShowBanner() {
    if (bannerView)
        bannerView->Show();
}

// The banner object is kept, so ShowBanner can bring it back. After DestroyBanner a new
// RequestBanner is needed.
void Admobs::HideBanner() {
    if (bannerView)
        bannerView->Hide();
}

// May be called at any time and repeatedly, as the pointer is cleared along with the banner.
void Admobs::DestroyBanner() {
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
    }
}

void Admobs::PrintStatus(std::string_view message) {
    Log::Info(message, this);
    Services::Of(world()).Post([] {});
}

void Admobs::OnAppStateChanged(std::string_view state) {
    Log::Info("App State is " + std::string(state), this);
}

Admobs* Admobs::Find(World& world) {
    return world.FindObjectOfType<Admobs>();
}

// True means only that a controller was found: RewardShow can still return without showing
// anything when no video is held.
bool Admobs::ShowRewardedFor(SceneObject& caller, std::string message) {
    Admobs* ads = Find(caller.world());
    if (!ads) {
        Log::Warning("No Admobs in the scene; no video to show", &caller);
        return false;
    }
    // DeliverReward reads these two fields when the reward comes in, so they are set before the
    // video starts. There is one slot: a later request replaces the earlier asker.
    ads->callBaclObject = &caller;
    ads->callBackFunc = std::move(message);
    ads->RewardShow();
    return true;
}

} // namespace vh
