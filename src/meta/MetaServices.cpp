#include "meta/MetaServices.h"

#include "meta/UpgradeItems.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/services/Connectivity.h"
#include "platform/services/HouseAds.h"
#include "platform/store/SceneLevelLoader.h"

namespace vh {

namespace {

class TcpPing : public NetworkPing {
public:
    TcpPing(const NetworkSettings& network) : ping_(network.host, network.port, network.timeoutMs) {}
    bool isDone() const override { return ping_.isDone(); }
    int timeMs() const override { return ping_.isDone() ? ping_.result().timeMs : -1; }

private:
    ConnectivityPing ping_;
};

} // namespace

MetaServices::MetaServices(Stores& stores, Settings settings) : stores_(&stores), settings_(std::move(settings)) {
    clock = [] { return std::chrono::system_clock::now(); };
    urls = std::make_unique<XdgUrlLauncher>(settings_.urlOpener.empty() ? "xdg-open" : settings_.urlOpener);
    share = std::make_unique<FileShareSheet>();
    shop_ = std::make_unique<Shop>(stores.database(), stores.ledger(), settings_.shopItems);
    shop_->SetPurchaseHandler([this](const std::string& id) { OnUpgradeItemPurchased(save(), id); });
    std::string player =
        settings_.gameServices.localPlayerName.empty() ? "Player" : settings_.gameServices.localPlayerName;
    gameServices_ = std::make_unique<LocalGameServices>(stores.database(), player);
    auto house = std::make_unique<HouseAds>(settings_.ads.fullScreenSeconds, settings_.ads.rewardedSeconds);
    house_ = house.get();
    ads_ = std::move(house);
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
    if (stores.Value()->recovery())
        Log::Warning(stores.Value()->recovery()->message);
    Settings settings;
    auto loaded = LoadSettings(DefaultContentDirectory() / "settings.json");
    if (loaded.IsError())
        Log::Warning(loaded.GetError().message);
    else
        settings = loaded.ReleaseValue();
    auto services = std::make_unique<MetaServices>(*stores.Value(), std::move(settings));
    services->owned_ = stores.ReleaseValue();
    return services;
}

MetaServices* MetaServices::Get() {
    static bool failed = false;
    std::unique_ptr<MetaServices>& slot = Slot();
    if (!slot && !failed) {
        slot = OpenDefaultMetaServices();
        failed = slot == nullptr;
    }
    return slot.get();
}

void MetaServices::Install(std::unique_ptr<MetaServices> services) {
    Slot() = std::move(services);
}

void MetaServices::Reset() {
    Slot().reset();
}

LevelProgressStore& MetaServices::levels() {
    LevelProgressStore& store = stores_->levelProgress();
    World* world = World::Current();
    if (world && world != boundWorld_) {
        boundWorld_ = world;
        store.SetLoader(SceneManagerLoader(*world));
    }
    return store;
}

void MetaServices::SetAdProvider(std::unique_ptr<AdProvider> provider) {
    ads_ = std::move(provider);
    house_ = dynamic_cast<HouseAds*>(ads_.get());
}

bool MetaServices::OpenPage(const std::string& url) {
    if (url.empty()) {
        Log::Warning("no page is set for this button");
        return false;
    }
    return urls->OpenURL(url);
}

} // namespace vh
