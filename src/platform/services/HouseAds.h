// The local ad provider: the game's own house ad, "shown" full screen with a countdown, and a house banner. It keeps
// only state (what is showing, seconds left); drawing it is the UI's business. Loads complete on the next Tick, so
// callbacks never run inside the call that asked for them, as with a real SDK.
#pragma once

#include "platform/World.h"
#include "platform/services/Ads.h"

#include <vector>

namespace vh {

class HouseAds : public AdProvider {
public:
    HouseAds(float fullScreenSeconds, float rewardedSeconds);
    ~HouseAds() override;

    void Initialize(std::function<void()> done) override;
    std::unique_ptr<FullScreenAd> CreateInterstitial(const std::string& unitId) override;
    std::unique_ptr<RewardedAd> CreateRewarded(const std::string& unitId) override;
    std::unique_ptr<BannerAd> CreateBanner(const std::string& unitId, BannerAd::Position position) override;

    // Real seconds: ads count down while the game is paused, but not while it is in the background, where
    // nobody watches.
    void Tick(float realSeconds);

    // The next `count` loads fail with `message` (no fill, no network).
    void FailNextLoads(int count, std::string message = "No fill");

    bool isShowing() const { return showing_ != nullptr; }
    float secondsLeft() const;
    bool isShowingRewarded() const;
    // The player closes the ad now: a full-screen ad closes, a video closes without its reward.
    void Skip();
    // The banner on screen (loaded and not hidden), the newest when several are; none when none is.
    const BannerAd* shownBanner() const;

    // Internal: ads register themselves while they live.
    struct HouseAd;
    struct HouseBanner;

private:
    friend struct HouseAd;
    friend struct HouseBanner;
    std::vector<HouseBanner*> banners_;
    void Finish(HouseAd& ad, bool rewarded);

    float fullScreenSeconds_;
    float rewardedSeconds_;
    std::vector<HouseAd*> ads_;
    HouseAd* showing_ = nullptr;
    std::vector<std::function<void()>> pendingInit_;
    int failLoads_ = 0;
    std::string failMessage_;
};

// Drives the house ads from the frame loop.
class HouseAdsSystem : public WorldSystem {
public:
    explicit HouseAdsSystem(HouseAds& ads) : ads_(ads) {}
    void OnFrameInput(World& world) override { ads_.Tick(world.time.unscaledDeltaTime); }

private:
    HouseAds& ads_;
};

} // namespace vh
