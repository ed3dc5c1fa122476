// Content types of the services: scenes author the ads controller, the game-services manager and the
// analytics and sign-in helpers.
#include "core/GameTypes.h"
#include "platform/assets/ContentRegistry.h"
#include "services/Admobs.h"
#include "services/GameServicesManager.h"
#include "services/HouseAdPanel.h"

namespace vh {

// The strings are the names by which content refers to types and fields, so they must stay as
// authored scenes have them; the C++ members behind them can be renamed freely. A component's
// member that has no Field line here is not bound to content by this function.
void RegisterServiceTypes(ContentRegistry& r) {
    r.RegisterComponent<Admobs>("Admobs", [](TypeBuilder<Admobs>& t) {
        t.Field("appid_android", &Admobs::appid_android);
        t.Field("banner_adid_android", &Admobs::banner_adid_android);
        t.Field("inter_adid_android", &Admobs::inter_adid_android);
        t.Field("reward_adid_android", &Admobs::reward_adid_android);
        t.Field("appid_ios", &Admobs::appid_ios);
        t.Field("banner_adid_ios", &Admobs::banner_adid_ios);
        t.Field("inter_adid_ios", &Admobs::inter_adid_ios);
        t.Field("reward_adid_ios", &Admobs::reward_adid_ios);
        t.Field("timerset", &Admobs::timerset);
        t.Field("showFpsMeter", &Admobs::showFpsMeter);
        t.Field("callBackFunc", &Admobs::callBackFunc);
        t.Field("isRewardForX2", &Admobs::isRewardForX2);
    });
    r.RegisterComponent<GameServicesManager>("GameServicesManager", [](TypeBuilder<GameServicesManager>& t) {
        t.Field("leaderboardAndroid", &GameServicesManager::leaderboardAndroid);
        t.Field("leaderboardiOS", &GameServicesManager::leaderboardiOS);
    });
    // These two are registered by name alone, with no fields bound.
    r.RegisterComponent<GoogleLogin>("GoogleLogin");
    r.RegisterComponent<googleAnalytic>("googleAnalytic");
    // Only the drawing order is authored; the panel's remaining members are private references to
    // objects and text, held while it runs.
    r.RegisterComponent<HouseAdPanel>(
        "HouseAdPanel", [](TypeBuilder<HouseAdPanel>& t) { t.Field("sortingOrder", &HouseAdPanel::sortingOrder); });
}

} // namespace vh
