/*
 * Runs two ad paths as world systems, each created by the first Of call and holding at most one ad
 * at a time. An ad is made by the world's ad provider, gets its callbacks and is then loaded. The
 * callbacks post their state changes through Services, so these take effect when the frame runs
 * the queue. Once used, an ad is destroyed and a later LoadAd or Initialize makes the next one.
 */
#include "platform/services/SlotAds.h"

#include "platform/Log.h"
#include "platform/services/Services.h"

namespace vh {

FullScreenAdBridge::~FullScreenAdBridge() {
    if (ad_)
        ad_->Destroy();
}

FullScreenAdBridge& FullScreenAdBridge::Of(World& world) {
    if (auto* existing = world.GetSystem<FullScreenAdBridge>())
        return *existing;
    return world.AddSystem<FullScreenAdBridge>(world);
}

void FullScreenAdBridge::Initialize(const std::string& unitId) {
    initialized_ = true;
    SetUnit(unitId);
}

void FullScreenAdBridge::SetUnit(const std::string& unitId) {
    if (unitId == unit_)
        return;
    unit_ = unitId;
    if (ad_) {
        ad_->Destroy();
        ad_.reset();
    }
}

void FullScreenAdBridge::LoadAd() {
    if (!initialized_)
        return;
    if (ad_)
        return; // loading or loaded; a shown one was dropped
    AdProvider* provider = Services::Of(world_).ads();
    if (!provider)
        return;
    ad_ = provider->CreateInterstitial(unit_);
    Services* services = &Services::Of(world_);
    // Closing and failing arrive wherever the provider calls from; the ad is dropped on the main thread so
    // the next load makes a fresh one.
    // Only the ad that closed or failed is dropped: a newer one may have taken its place meanwhile.
    auto drop = [this, services, which = ad_.get()] {
        services->Post([this, which] {
            if (ad_ && ad_.get() == which && !ad_->IsLoaded()) {
                ad_->Destroy();
                ad_.reset();
            }
        });
    };
    // Callbacks are set before Load, so no result can arrive without a handler.
    ad_->onAdClosed = drop;
    ad_->onAdFailedToLoad = [drop](const std::string& message) {
        Log::Info("full-screen ad bridge: no ad (" + message + ")");
        drop();
    };
    ad_->Load();
}

bool FullScreenAdBridge::IsLoaded() const {
    return ad_ && ad_->IsLoaded();
}

bool FullScreenAdBridge::ShowAd() {
    if (!IsLoaded()) {
        Log::Info("full-screen ad bridge: no ad ready");
        return false;
    }
    ad_->Show();
    return true;
}

VideoAds::~VideoAds() {
    if (video_)
        video_->Destroy();
}

VideoAds& VideoAds::Of(World& world) {
    if (auto* existing = world.GetSystem<VideoAds>())
        return *existing;
    return world.AddSystem<VideoAds>(world);
}

void VideoAds::Initialize(const std::string& gameId, bool testMode) {
    gameId_ = gameId;
    testMode_ = testMode;
    initialized_ = true;
    // Repeated calls keep a video that is loading, loaded or being shown with a callback waiting.
    // After a failed load none of these holds, so the next call replaces the video and tries
    // again.
    if (video_ && (loading_ || video_->IsLoaded() || done_))
        return;
    AdProvider* provider = Services::Of(world_).ads();
    if (!provider)
        return;
    if (video_)
        video_->Destroy();
    video_ = provider->CreateRewarded(gameId_);
    Services* services = &Services::Of(world_);
    video_->onUserEarnedReward = [this, services](const std::string&, double) {
        // Posted actions run in order, so a reward reported before the close has set earned_ by
        // the time Finish is chosen.
        services->Post([this] { earned_ = true; });
    };
    video_->onAdClosed = [this, services] {
        services->Post([this] { Finish(earned_ ? ShowResult::Finished : ShowResult::Skipped); });
    };
    video_->onAdFailedToShow = [this, services] { services->Post([this] { Finish(ShowResult::Failed); }); };
    video_->onAdLoaded = [this, services] { services->Post([this] { loading_ = false; }); };
    video_->onAdFailedToLoad = [this, services](const std::string& message) {
        Log::Info("video ads: no video (" + message + ")");
        services->Post([this] { loading_ = false; });
    };
    loading_ = true;
    video_->Load();
}

bool VideoAds::IsReady(std::string_view placement) const {
    // A waiting done_ means a show is in progress, and a second one must not replace its callback.
    return placement == kRewardedPlacement && video_ && video_->IsLoaded() && !done_;
}

void VideoAds::Show(std::string_view placement, std::function<void(ShowResult)> done) {
    if (!IsReady(placement)) {
        // Posted, not called directly, so the caller's callback does not run inside Show.
        if (done)
            Services::Of(world_).Post([done] { done(ShowResult::Failed); });
        return;
    }
    earned_ = false;
    done_ = std::move(done);
    video_->Show();
}

void VideoAds::Finish(ShowResult result) {
    // Taken out before it is called, so the callback may start another Initialize or Show, and a
    // second Finish finds nothing to call.
    std::function<void(ShowResult)> done = std::move(done_);
    done_ = nullptr;
    earned_ = false;
    // A used video is gone; the next one comes with the next Initialize.
    if (video_ && !video_->IsLoaded()) {
        video_->Destroy();
        video_.reset();
    }
    if (done)
        done(result);
}

} // namespace vh
