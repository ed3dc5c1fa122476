// What the screens around the levels reach outside the scene: the four stores, the settings (pages, shop
// items, service identifiers), the shop, the clock, the browser, the share sheet, the local game services,
// the ad provider and the network check. One per run; tests and the runner install their own.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/services/Ads.h"
#include "platform/services/GameServices.h"
#include "platform/services/Settings.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/UrlLauncher.h"
#include "platform/store/SaveStore.h"
#include "platform/store/Shop.h"
#include "platform/store/Stores.h"

#include <functional>
#include <memory>
#include <optional>

namespace vh {

class HouseAds;
class World;

// One network check in flight, polled once per frame.
class NetworkPing {
public:
    virtual ~NetworkPing() = default;
    virtual bool isDone() const = 0;
    // Milliseconds; -1 when it failed. Valid once done.
    virtual int timeMs() const = 0;
};

class MetaServices {
public:
    // Borrowed stores (tests); the settings default when not given.
    MetaServices(Stores& stores, Settings settings = {});
    ~MetaServices();
    MetaServices(const MetaServices&) = delete;
    MetaServices& operator=(const MetaServices&) = delete;

    // The run's services. On first use without an installed one: the stores in the data folder and
    // content/settings.json; a failure there is logged once and the stores read as absent.
    static MetaServices* Get();
    static void Install(std::unique_ptr<MetaServices> services);
    static void Reset();

    Stores& stores() { return *stores_; }
    SaveStore& save() { return stores_->saveStore(); }
    CurrencyLedger& ledger() { return stores_->ledger(); }
    // Level loading goes to the current world's scene manager.
    LevelProgressStore& levels();
    PreferenceStore& preferences() { return stores_->preferences(); }
    const Settings& settings() const { return settings_; }
    Shop& shop() { return *shop_; }
    GameServices& gameServices() { return *gameServices_; }

    // Wall-clock now; tests replace it.
    std::function<DateTime()> clock;
    DateTime Now() const { return clock(); }

    // Replaceable services; defaults are the local providers.
    std::unique_ptr<UrlLauncher> urls;
    std::unique_ptr<ShareSheet> share;
    // Full-screen and rewarded ads; the local house ads unless replaced.
    AdProvider& ads() { return *ads_; }
    void SetAdProvider(std::unique_ptr<AdProvider> provider);
    // The house ads when they are the provider (so the frame loop can count them down), else null.
    HouseAds* houseAds() { return house_; }
    // Starts one network check; the default reaches the configured host.
    std::function<std::unique_ptr<NetworkPing>()> ping;

    // Opens a page from the settings in the browser; false when it is not set or refused.
    bool OpenPage(const std::string& url);

private:
    static std::unique_ptr<MetaServices>& Slot();

    std::unique_ptr<Stores> owned_;
    Stores* stores_;
    Settings settings_;
    std::unique_ptr<Shop> shop_;
    std::unique_ptr<GameServices> gameServices_;
    std::unique_ptr<AdProvider> ads_;
    HouseAds* house_ = nullptr;
    World* boundWorld_ = nullptr;

    friend std::unique_ptr<MetaServices> OpenDefaultMetaServices();
};

} // namespace vh
