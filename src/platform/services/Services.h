// The outside services of one world (ads, game services, analytics), the stores and settings they need, and
// the queue that brings provider callbacks back onto the main thread. The app installs the local providers;
// a world without them has none, and the game's service components log and do nothing.
#pragma once

#include "platform/World.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vh {

class AdProvider;
class Analytics;
class GameServices;
class HouseAds;
class LevelProgressStore;
class PreferenceStore;
class Stores;
struct Settings;

class Services final : public WorldSystem {
public:
    // The world's services, created empty on first use.
    static Services& Of(World& world);
    ~Services() override;

    // Safe from any thread: runs `action` on the main thread at the start of the next frame.
    void Post(std::function<void()> action);
    // Runs everything posted so far; the frame does this in its input step, then ticks the house ads.
    void RunPosted();
    void OnFrameInput(World& world) override;

    void SetAds(std::unique_ptr<AdProvider> ads);
    void SetGameServices(std::unique_ptr<GameServices> services);
    void SetAnalytics(std::unique_ptr<Analytics> analytics);
    // Borrowed providers (one set for the whole run, kept elsewhere); they must outlive the world.
    void UseAds(AdProvider* ads);
    void UseGameServices(GameServices* services);
    // Not owned; they outlive the world.
    void SetStores(Stores* stores) { stores_ = stores; }
    void SetSettings(const Settings* settings) { settings_ = settings; }

    AdProvider* ads() const { return ads_; }
    // The ad provider when it is the local one (drawn by the house-ad panel).
    HouseAds* houseAds() const { return houseAds_; }
    GameServices* gameServices() const { return gameServices_; }
    Analytics* analytics() const { return analytics_.get(); }
    Stores* stores() const { return stores_; }
    PreferenceStore* preferences() const;
    LevelProgressStore* levelProgress() const;
    const Settings* settings() const { return settings_; }

    // The local providers over the stores and settings: house ads, the local leaderboard, log analytics.
    void UseLocalProviders(Stores& stores, const Settings& settings);

    // Runs on every new world's services before anyone uses them: the app points it at the run's providers.
    static inline std::function<void(Services&)> installer;

private:
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::unique_ptr<AdProvider> ownedAds_;
    AdProvider* ads_ = nullptr;
    HouseAds* houseAds_ = nullptr;
    std::unique_ptr<GameServices> ownedGameServices_;
    GameServices* gameServices_ = nullptr;
    std::unique_ptr<Analytics> analytics_;
    Stores* stores_ = nullptr;
    const Settings* settings_ = nullptr;
};

} // namespace vh
