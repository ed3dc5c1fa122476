// Ads behind an interface shaped like a mobile ads SDK: ad objects per unit id that load, show and report
// through callbacks (loaded, failed to load, opening, closed, failed to show, impression, paid, rewarded).
#pragma once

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

class AdProvider {
public:
    virtual ~AdProvider() = default;
    // `done` runs on the main thread once the provider is ready.
    virtual void Initialize(std::function<void()> done) = 0;
    virtual std::unique_ptr<FullScreenAd> CreateInterstitial(const std::string& unitId) = 0;
    virtual std::unique_ptr<RewardedAd> CreateRewarded(const std::string& unitId) = 0;
};

} // namespace vh
