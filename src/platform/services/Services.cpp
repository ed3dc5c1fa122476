#include "platform/services/Services.h"

#include "platform/services/Analytics.h"
#include "platform/services/GameServices.h"
#include "platform/services/HouseAds.h"
#include "platform/services/Settings.h"
#include "platform/store/Stores.h"

namespace vh {

Services& Services::Of(World& world) {
    if (auto* existing = world.GetSystem<Services>())
        return *existing;
    return world.AddSystem<Services>();
}

Services::~Services() = default;

void Services::Post(std::function<void()> action) {
    if (!action)
        return;
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(action));
}

void Services::RunPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(postedMutex_);
        batch.swap(posted_);
    }
    // Actions posted while these run wait for the next frame, so a callback chain cannot spin a frame.
    for (auto& action : batch)
        action();
}

void Services::OnFrameInput(World& world) {
    RunPosted();
    // Real seconds: an ad counts down while the game is paused behind it.
    if (houseAds_)
        houseAds_->Tick(world.time.unscaledDeltaTime);
}

void Services::SetAds(std::unique_ptr<AdProvider> ads) {
    ads_ = std::move(ads);
    houseAds_ = dynamic_cast<HouseAds*>(ads_.get());
}

void Services::SetGameServices(std::unique_ptr<GameServices> services) {
    gameServices_ = std::move(services);
}

void Services::SetAnalytics(std::unique_ptr<Analytics> analytics) {
    analytics_ = std::move(analytics);
}

PreferenceStore* Services::preferences() const {
    return stores_ ? &stores_->preferences() : nullptr;
}

LevelProgressStore* Services::levelProgress() const {
    return stores_ ? &stores_->levelProgress() : nullptr;
}

void Services::UseLocalProviders(Stores& stores, const Settings& settings) {
    SetStores(&stores);
    SetSettings(&settings);
    SetAds(std::make_unique<HouseAds>(settings.ads.fullScreenSeconds, settings.ads.rewardedSeconds));
    SetGameServices(std::make_unique<LocalGameServices>(stores.database(), settings.gameServices.localPlayerName));
    SetAnalytics(std::make_unique<LogAnalytics>());
}

} // namespace vh
