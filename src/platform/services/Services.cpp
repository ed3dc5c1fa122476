/*
 * Holds one set of providers for each world and a queue of actions that other threads fill and the
 * frame empties. Providers arrive either owned, through the Set calls, or borrowed, through the
 * Use calls. Callers read a plain pointer in both cases, and an owning pointer beside it decides
 * who deletes the ad and game service providers. The first Of call on a world creates the object
 * and passes it to the installer, if one is set.
 */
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
    Services& services = world.AddSystem<Services>();
    if (installer)
        installer(services);
    return services;
}

// Defined here because the header only forward-declares the provider types, and unique_ptr needs
// them complete to delete them.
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
        // Swapping empties the queue in one short step and lets the actions run without the lock.
        // An action that calls Post would otherwise lock the same non-recursive mutex twice.
        batch.swap(posted_);
    }
    // Actions posted while these run wait for the next frame, so a callback chain cannot spin a frame.
    for (auto& action : batch)
        action();
}

void Services::OnFrameInput(World& world) {
    // Goes before the tick, so anything the tick posts waits until the next frame.
    RunPosted();
    // Real seconds: an ad counts down while the game is paused behind it.
    if (houseAds_)
        houseAds_->Tick(world.time.unscaledDeltaTime);
}

void Services::SetAds(std::unique_ptr<AdProvider> ads) {
    ownedAds_ = std::move(ads);
    UseAds(ownedAds_.get());
}

void Services::UseAds(AdProvider* ads) {
    // SetAds comes through here with the pointer it has just stored, which must survive; a
    // different pointer, or null, releases the owned provider.
    if (ads != ownedAds_.get())
        ownedAds_.reset();
    ads_ = ads;
    // Gives null for a null pointer or another kind of provider, and OnFrameInput then skips the
    // tick.
    houseAds_ = dynamic_cast<HouseAds*>(ads);
}

void Services::SetGameServices(std::unique_ptr<GameServices> services) {
    ownedGameServices_ = std::move(services);
    gameServices_ = ownedGameServices_.get();
}

void Services::UseGameServices(GameServices* services) {
    if (services != ownedGameServices_.get())
        ownedGameServices_.reset();
    gameServices_ = services;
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
