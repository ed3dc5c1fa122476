// What the screens around the levels reach outside the scene: the four stores, the settings (pages, shop
// items, service identifiers), the shop, the clock, the browser, the share sheet and the network check. One
// per run; tests and the runner install their own. It also hands the stores and settings to the current
// world's Services, with the local ad and game-service providers, when the app has not set any.
#pragma once

#include "platform/ErrorOr.h"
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

    // Wall-clock now; tests replace it.
    std::function<DateTime()> clock;
    DateTime Now() const { return clock(); }

    // Replaceable services; defaults are the local providers.
    std::unique_ptr<UrlLauncher> urls;
    std::unique_ptr<ShareSheet> share;
    // Starts one network check; the default reaches the configured host.
    std::function<std::unique_ptr<NetworkPing>()> ping;

    // Opens a page from the settings in the browser; false when it is not set or refused.
    bool OpenPage(const std::string& url);

private:
    static std::unique_ptr<MetaServices>& Slot();
    // Connects level loading and the world's Services to this run's stores.
    void Bind(World& world);

    std::unique_ptr<Stores> owned_;
    Stores* stores_;
    Settings settings_;
    std::unique_ptr<Shop> shop_;
    uint64_t boundWorld_ = 0; // the bound world's serial

    friend std::unique_ptr<MetaServices> OpenDefaultMetaServices();
};

} // namespace vh
