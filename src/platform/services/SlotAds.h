// The slot machine's own two ad paths: a full-screen ad bridge, initialised once per run with its ad unit
// (which a screen may replace), and a video-ads service with named placements that reports how a video
// ended. The local ones show the house ads of the world's ad provider, so the house-ad panel draws them.
#pragma once

#include "platform/World.h"
#include "platform/services/Ads.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vh {

class FullScreenAdBridge final : public WorldSystem {
public:
    explicit FullScreenAdBridge(World& world) : world_(world) {}
    ~FullScreenAdBridge() override;
    static FullScreenAdBridge& Of(World& world);

    bool IsInitialized() const { return initialized_; }
    void Initialize(const std::string& unitId);
    const std::string& unitId() const { return unit_; }
    // A different unit drops the ad held for the old one.
    void SetUnit(const std::string& unitId);

    // Loads an ad unless one is loading or loaded; nothing before Initialize or without an ad provider.
    void LoadAd();
    bool IsLoaded() const;
    // Shows the loaded ad; false (and logged) when none is ready. A shown ad is used up.
    bool ShowAd();

private:
    World& world_;
    std::string unit_;
    bool initialized_ = false;
    std::unique_ptr<FullScreenAd> ad_;
};

class VideoAds final : public WorldSystem {
public:
    enum class ShowResult { Failed, Skipped, Finished };
    static constexpr std::string_view kRewardedPlacement = "rewardedVideo";

    explicit VideoAds(World& world) : world_(world) {}
    ~VideoAds() override;
    static VideoAds& Of(World& world);

    // Starts loading the rewarded placement's video unless one is loading, ready or on screen.
    void Initialize(const std::string& gameId, bool testMode);
    bool IsInitialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }

    // Only the rewarded placement exists.
    bool IsReady(std::string_view placement) const;
    // `done` runs once, on the main thread (posted), when the video ends or cannot be shown.
    void Show(std::string_view placement, std::function<void(ShowResult)> done);

private:
    void Finish(ShowResult result);

    World& world_;
    std::string gameId_;
    bool testMode_ = false;
    bool initialized_ = false;
    bool earned_ = false;
    bool loading_ = false;
    std::unique_ptr<RewardedAd> video_;
    std::function<void(ShowResult)> done_;
};

} // namespace vh
