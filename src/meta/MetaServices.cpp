/*
 * Builds the run's single MetaServices on first use and keeps it in one static slot that Get,
 * Install and Reset share. Opening the stores may fail, and then Get returns null; unreadable
 * settings only fall back to defaults. Each Get also binds the instance to the current world,
 * which points level loading and the world's Services at these stores. The shop, browser, share
 * sheet and network check are set up in the constructor from the settings.
 */
#include "meta/MetaServices.h"

#include "meta/UpgradeItems.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/services/Connectivity.h"
#include "platform/services/Services.h"
#include "platform/store/SceneLevelLoader.h"

namespace vh {

namespace {

class TcpPing : public NetworkPing {
public:
    TcpPing(const NetworkSettings& network) : ping_(network.host, network.port, network.timeoutMs) {}
    bool isDone() const override { return ping_.isDone(); }
    // Gives -1 while the check is still running, so poll isDone first to tell that from a failure.
    int timeMs() const override { return ping_.isDone() ? ping_.result().timeMs : -1; }

private:
    ConnectivityPing ping_;
};

} // namespace

// The parameter has been moved from once the initializers ran, so the body reads settings_ only.
MetaServices::MetaServices(Stores& stores, Settings settings) : stores_(&stores), settings_(std::move(settings)) {
    clock = [] { return std::chrono::system_clock::now(); };
    urls = std::make_unique<XdgUrlLauncher>(settings_.urlOpener.empty() ? "xdg-open" : settings_.urlOpener);
    share = std::make_unique<FileShareSheet>();
    shop_ = std::make_unique<Shop>(stores.database(), stores.ledger(), settings_.shopItems);
    // Capturing this is sound because the shop belongs to this object, which can be neither copied
    // nor moved.
    shop_->SetPurchaseHandler([this](const std::string& id) { OnUpgradeItemPurchased(save(), id); });
    ping = [this]() -> std::unique_ptr<NetworkPing> { return std::make_unique<TcpPing>(settings_.network); };
}

MetaServices::~MetaServices() = default;

std::unique_ptr<MetaServices>& MetaServices::Slot() {
    static std::unique_ptr<MetaServices> slot;
    return slot;
}

std::unique_ptr<MetaServices> OpenDefaultMetaServices() {
    auto stores = Stores::OpenDefault();
    if (stores.IsError()) {
        Log::Error("cannot open the saved progress: " + stores.GetError().message);
        return nullptr;
    }
    // Recovered stores are still used; the player is only warned in the log.
    if (stores.Value()->recovery())
        Log::Warning(stores.Value()->recovery()->message);
    Settings settings;
    auto loaded = LoadSettings(DefaultContentDirectory() / "settings.json");
    if (loaded.IsError())
        Log::Warning(loaded.GetError().message);
    else
        settings = loaded.ReleaseValue();
    auto services = std::make_unique<MetaServices>(*stores.Value(), std::move(settings));
    // The constructor borrowed the stores by reference, and ownership follows here without moving
    // the Stores object itself. owned_ is declared before shop_, so the shop is destroyed first.
    services->owned_ = stores.ReleaseValue();
    return services;
}

MetaServices* MetaServices::Get() {
    static bool failed = false;
    std::unique_ptr<MetaServices>& slot = Slot();
    if (!slot && !failed) {
        slot = OpenDefaultMetaServices();
        // Remembers the failure, so later calls return null without opening the files and logging
        // again. An installed instance is still returned, because the slot is tested first.
        failed = slot == nullptr;
    }
    if (slot)
        if (World* world = World::Current())
            slot->Bind(*world);
    return slot.get();
}

void MetaServices::Install(std::unique_ptr<MetaServices> services) {
    // Destroys the previous instance, so pointers that Get returned earlier must not be used
    // afterwards.
    Slot() = std::move(services);
}

void MetaServices::Reset() {
    Slot().reset();
}

LevelProgressStore& MetaServices::levels() {
    // Binds here too, for a caller that kept its reference while the world changed.
    if (World* world = World::Current())
        Bind(*world);
    return stores_->levelProgress();
}

void MetaServices::Bind(World& world) {
    // Get runs this on each call; the serial limits the work to once per world in a row.
    if (world.serial() == boundWorld_)
        return;
    boundWorld_ = world.serial();
    stores_->levelProgress().SetLoader(SceneManagerLoader(world));
    // A new run's stores (a restart, a test) replace the old ones the world's services still point at.
    Services& services = Services::Of(world);
    if (services.stores() != stores_)
        services.UseLocalProviders(*stores_, settings_);
}

bool MetaServices::OpenPage(const std::string& url) {
    if (url.empty()) {
        Log::Warning("no page is set for this button");
        return false;
    }
    return urls->OpenURL(url);
}

} // namespace vh
