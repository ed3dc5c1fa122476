// Ads behind an interface shaped like a mobile ads SDK: ad objects per unit id that load, show and report
// through callbacks (loaded, failed to load, opening, closed, failed to show, impression, paid, rewarded),
// banners, and the application-state notifications.
#pragma once

#include "platform/Application.h"
#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vh {

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;

    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    // Drops the ad; no callback runs for it afterwards.
    virtual void Destroy() = 0;
    virtual const std::string& unitId() const = 0;

    std::function<void()> onAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void()> onAdClosed;
    std::function<void()> onAdFailedToShow;
    std::function<void()> onAdImpression;
    std::function<void(const std::string& currencyCode, int64_t valueMicros)> onAdPaid;
};

class RewardedAd : public FullScreenAd {
public:
    // Runs before onAdClosed, and only when the video ran to its end.
    std::function<void(const std::string& rewardType, double amount)> onUserEarnedReward;
};

// A strip along one screen edge that stays up until it is hidden or destroyed; it shows once loaded.
class BannerAd {
public:
    enum class Position { Top, Bottom };
    virtual ~BannerAd() = default;

    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Drops the banner; no callback runs for it afterwards.
    virtual void Destroy() = 0;
    virtual Position position() const = 0;
    virtual const std::string& unitId() const = 0;

    std::function<void()> onAdLoaded;
    std::function<void(const std::string& message)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void()> onAdClosed;
    std::function<void(const std::string& currencyCode, int64_t valueMicros)> onAdPaid;
};

class AdProvider {
public:
    virtual ~AdProvider() = default;
    // `done` runs on the main thread once the provider is ready.
    virtual void Initialize(std::function<void()> done) = 0;
    virtual std::unique_ptr<FullScreenAd> CreateInterstitial(const std::string& unitId) = 0;
    virtual std::unique_ptr<RewardedAd> CreateRewarded(const std::string& unitId) = 0;
    // A standard-size banner.
    virtual std::unique_ptr<BannerAd> CreateBanner(const std::string& unitId, BannerAd::Position position) = 0;
    // The game going behind other windows and coming back; the handler may run on any thread.
    virtual EventToken SubscribeAppState(std::function<void(AppState)> handler) {
        return Application::stateChanged.Subscribe(std::move(handler));
    }
};

} // namespace vh
