// House ad objects and their little state machine: idle → loading → loaded → showing → done.
#include "platform/services/HouseAds.h"

#include "platform/Application.h"

#include <algorithm>

namespace vh {

// State shared by interstitial and rewarded ads, held inside the HouseAdObject that callers own.
// HouseAds keeps raw pointers to it, so it must stay at one address and unregister before it dies.
// A failed load returns to Idle and may be tried again; Done is final, so each object shows at
// most once.
struct HouseAds::HouseAd {
    enum class State { Idle, Loading, Loaded, Showing, Done };

    HouseAds* owner = nullptr;
    FullScreenAd* ad = nullptr;
    RewardedAd* rewarded = nullptr;
    std::string unit;
    State state = State::Idle;
    float secondsLeft = 0.0f;

    void Register(HouseAds& ads) {
        owner = &ads;
        ads.ads_.push_back(this);
    }
    // A null owner means the provider went first and there is no list to leave. `showing_` is
    // cleared as well, or Tick would count down a dangling pointer.
    void Unregister() {
        if (!owner)
            return;
        std::erase(owner->ads_, this);
        if (owner->showing_ == this)
            owner->showing_ = nullptr;
        owner = nullptr;
    }

    void Load() {
        if (state == State::Idle)
            state = State::Loading;
    }
    void Show() {
        // One full-screen ad is up at a time. A loaded ad refused because of another stays Loaded
        // and can be shown later.
        if (!owner || state != State::Loaded || owner->showing_) {
            if (auto failed = ad->onAdFailedToShow)
                failed();
            return;
        }
        // Set before the handlers run, so a handler that calls Skip finds this ad showing.
        state = State::Showing;
        secondsLeft = rewarded ? owner->rewardedSeconds_ : owner->fullScreenSeconds_;
        owner->showing_ = this;
        // Copies: a handler may destroy the ad it is called for.
        auto opening = ad->onAdOpening;
        auto impression = ad->onAdImpression;
        if (opening)
            opening();
        if (impression)
            impression();
    }
    // Frees the screen without running onAdClosed. The object stays in `ads_` until it is deleted.
    void Destroy() {
        if (owner && owner->showing_ == this)
            owner->showing_ = nullptr;
        state = State::Done;
    }
};

namespace {

template <typename Base> class HouseAdObject : public Base {
public:
    HouseAdObject(HouseAds& ads, std::string unit, bool rewarded) {
        (void)rewarded;
        core_.ad = this;
        // Decided at compile time, because a plain FullScreenAd can't convert to RewardedAd*. A
        // null `rewarded` selects the full-screen duration in Show and no reward in Finish.
        if constexpr (std::is_same_v<Base, RewardedAd>)
            core_.rewarded = rewarded ? this : nullptr;
        core_.unit = std::move(unit);
        core_.Register(ads);
    }
    ~HouseAdObject() override { core_.Unregister(); }

    void Load() override { core_.Load(); }
    bool IsLoaded() const override { return core_.state == HouseAds::HouseAd::State::Loaded; }
    void Show() override { core_.Show(); }
    void Destroy() override { core_.Destroy(); }
    const std::string& unitId() const override { return core_.unit; }

private:
    HouseAds::HouseAd core_;
};

} // namespace

// Independent of `showing_`, so a banner can be up together with a full-screen ad. Hide acts only
// on a shown banner; while loading it is ignored.
struct HouseAds::HouseBanner final : BannerAd {
    enum class State { Idle, Loading, Shown, Hidden, Done };

    HouseAds* owner = nullptr;
    std::string unit;
    Position where;
    State state = State::Idle;

    HouseBanner(HouseAds& ads, std::string unitId, Position position) : unit(std::move(unitId)), where(position) {
        owner = &ads;
        ads.banners_.push_back(this);
    }
    ~HouseBanner() override {
        if (owner)
            std::erase(owner->banners_, this);
    }
    void Load() override {
        if (state == State::Idle)
            state = State::Loading;
    }
    bool IsLoaded() const override { return state == State::Shown || state == State::Hidden; }
    void Show() override {
        if (state == State::Hidden)
            state = State::Shown;
    }
    void Hide() override {
        if (state == State::Shown)
            state = State::Hidden;
    }
    void Destroy() override { state = State::Done; }
    Position position() const override { return where; }
    const std::string& unitId() const override { return unit; }
};

std::unique_ptr<BannerAd> HouseAds::CreateBanner(const std::string& unitId, BannerAd::Position position) {
    return std::make_unique<HouseBanner>(*this, unitId, position);
}

// Newest first: among several shown banners the one created last wins, and hiding it uncovers the
// one before.
const BannerAd* HouseAds::shownBanner() const {
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if ((*it)->state == HouseBanner::State::Shown)
            return *it;
    return nullptr;
}

HouseAds::HouseAds(float fullScreenSeconds, float rewardedSeconds)
    : fullScreenSeconds_(fullScreenSeconds), rewardedSeconds_(rewardedSeconds) {}

// Ads may outlive the provider. Without an owner their destructors skip the lists and Show reports
// failure.
HouseAds::~HouseAds() {
    for (HouseAd* ad : ads_)
        ad->owner = nullptr;
    for (HouseBanner* banner : banners_)
        banner->owner = nullptr;
}

void HouseAds::Initialize(std::function<void()> done) {
    pendingInit_.push_back(std::move(done));
}

std::unique_ptr<FullScreenAd> HouseAds::CreateInterstitial(const std::string& unitId) {
    return std::make_unique<HouseAdObject<FullScreenAd>>(*this, unitId, false);
}

std::unique_ptr<RewardedAd> HouseAds::CreateRewarded(const std::string& unitId) {
    return std::make_unique<HouseAdObject<RewardedAd>>(*this, unitId, true);
}

// One counter serves ads and banners, and Tick settles ads first: with a count of 1 and one of
// each loading, the ad fails and the banner loads.
void HouseAds::FailNextLoads(int count, std::string message) {
    failLoads_ = std::max(0, count);
    failMessage_ = std::move(message);
}

float HouseAds::secondsLeft() const {
    return showing_ ? std::max(0.0f, showing_->secondsLeft) : 0.0f;
}

bool HouseAds::isShowingRewarded() const {
    return showing_ && showing_->rewarded;
}

void HouseAds::Skip() {
    if (showing_)
        Finish(*showing_, false);
}

void HouseAds::Tick(float realSeconds) {
    std::vector<std::function<void()>> init;
    // Swapped out first, so an Initialize call made by a handler waits for the next Tick instead
    // of growing the list being walked.
    init.swap(pendingInit_);
    for (auto& done : init) {
        if (done)
            done();
    }

    // Handlers may create or destroy ads; walk a snapshot and skip any ad that went away meanwhile.
    std::vector<HouseAd*> loading;
    for (HouseAd* ad : ads_) {
        if (ad->state == HouseAd::State::Loading)
            loading.push_back(ad);
    }
    for (HouseAd* ad : loading) {
        // Membership is tested before `state` is read, since the pointer may be dangling by now.
        if (std::find(ads_.begin(), ads_.end(), ad) == ads_.end() || ad->state != HouseAd::State::Loading)
            continue;
        if (failLoads_ > 0) {
            --failLoads_;
            ad->state = HouseAd::State::Idle;
            if (auto failed = ad->ad->onAdFailedToLoad)
                failed(failMessage_);
        } else {
            ad->state = HouseAd::State::Loaded;
            if (auto loaded = ad->ad->onAdLoaded)
                loaded();
        }
    }

    // A banner shows itself once loaded, as a real one does.
    std::vector<HouseBanner*> banners;
    // Collected after the ad handlers ran, so a banner whose Load they called is settled in this
    // same Tick.
    for (HouseBanner* banner : banners_)
        if (banner->state == HouseBanner::State::Loading)
            banners.push_back(banner);
    for (HouseBanner* banner : banners) {
        if (std::find(banners_.begin(), banners_.end(), banner) == banners_.end() ||
            banner->state != HouseBanner::State::Loading)
            continue;
        if (failLoads_ > 0) {
            --failLoads_;
            banner->state = HouseBanner::State::Idle;
            if (auto failed = banner->onAdFailedToLoad)
                failed(failMessage_);
            continue;
        }
        banner->state = HouseBanner::State::Shown;
        if (auto loaded = banner->onAdLoaded)
            loaded();
    }

    // Time in the background doesn't count. An ad shown from its onAdLoaded handler above already
    // loses this step: 5 seconds become 4.9 when `realSeconds` is 0.1.
    if (showing_ && Application::State() == AppState::Foreground) {
        showing_->secondsLeft -= realSeconds;
        if (showing_->secondsLeft <= 0.0f)
            Finish(*showing_, true);
    }
}

// Tick ends an ad here with `ranToEnd` true, Skip with false and so without a reward. `showing_`
// is cleared first, so a handler can show another ad straight away.
void HouseAds::Finish(HouseAd& ad, bool ranToEnd) {
    showing_ = nullptr;
    ad.state = HouseAd::State::Done;
    std::function<void(const std::string&, double)> reward;
    if (ranToEnd && ad.rewarded)
        reward = ad.rewarded->onUserEarnedReward;
    // Copied before the reward handler runs, as that may destroy the ad; `ad` isn't touched after
    // this.
    auto closed = ad.ad->onAdClosed;
    if (reward)
        reward("Gears", 1.0);
    if (closed)
        closed();
}

} // namespace vh
