/*
 * Connects scenes to the game services provider and to analytics, both taken from the world's
 * services and both optional. The manager settles which leaderboard to use, makes sure the local
 * provider has a panel to draw on, then signs in; scores and the leaderboard go out under that
 * identifier. The start-screen component signs in by the same helper and prefers the manager's
 * identifier when one is alive. Results of sign-in and score calls are only logged, so code that
 * needs the current state asks the provider.
 */
#include "services/GameServicesManager.h"

#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/GameServices.h"
#include "platform/services/Services.h"
#include "platform/services/Settings.h"
#include "platform/store/LevelProgressStore.h"
#include "services/LeaderboardPanel.h"

namespace vh {

namespace {

// Sign-in and score results come back through the main-thread queue, wherever the provider answers from.
template <typename Fn> std::function<void(bool)> OnMain(Component& owner, Fn fn) {
    // Services and Ref are taken now, on the caller's thread. The provider's callback then only
    // posts, and the owner is looked up when the job runs, so a result for a destroyed component
    // is dropped.
    Services* services = &Services::Of(owner.world());
    Ref<Component> self(&owner);
    return [services, self, fn](bool ok) {
        services->Post([self, fn, ok] {
            if (Component* c = self.Get())
                fn(*c, ok);
        });
    };
}

// Shared by the manager and the start screen, so one run may ask for sign-in several times.
void Authenticate(Component& owner) {
    GameServices* provider = Services::Of(owner.world()).gameServices();
    if (!provider) {
        Log::Warning("No game services provider; sign-in is off", &owner);
        return;
    }
    provider->Authenticate(
        OnMain(owner, [](Component& c, bool ok) { Log::Info(ok ? "Login Sucess" : "Login failed", &c); }));
}

} // namespace

GameServices* GameServicesManager::Provider() const {
    return Services::Of(world()).gameServices();
}

void GameServicesManager::Awake() {
    if (Instance && Instance != this) {
        // Destroys the whole object, not just this component, so anything else on the duplicate
        // goes too.
        world().Destroy(&sceneObject());
        return;
    }
    Instance = this;
    world().DontDestroyOnLoad(&sceneObject());
}

void GameServicesManager::Start() {
    // A newcomer waiting for its destroy at the end of this frame does nothing.
    if (Instance != this)
        return;
    if (const Settings* settings = Services::Of(world()).settings()) {
        if (leaderboardAndroid.empty())
            leaderboardAndroid = settings->gameServices.leaderboardAndroid;
        if (leaderboardiOS.empty())
            leaderboardiOS = settings->gameServices.leaderboardIos;
    }
    // Must follow the fill from settings above. It replaces whatever the scene had put in
    // leaderboardid.
    leaderboardid = leaderboardAndroid;
    // The local board needs its screen; one serves every scene.
    if (dynamic_cast<LocalGameServices*>(Provider()) && !world().FindObjectOfType<LeaderboardPanel>(true)) {
        // Only the local provider needs this panel. It is kept across scene loads like the manager
        // itself, and the search above prevents a second one.
        SceneObject* panel = world().CreateObject("LeaderboardPanel");
        world().DontDestroyOnLoad(panel);
        panel->AddComponent<LeaderboardPanel>();
    }
    Authenticate(*this);
}

void GameServicesManager::OnDestroy() {
    // A destroyed duplicate must not clear the pointer, which belongs to the surviving manager.
    if (Instance == this)
        Instance = nullptr;
}

// False both when there is no provider and when the player is not signed in.
bool GameServicesManager::IsSignedIn() const {
    GameServices* provider = Provider();
    return provider && provider->IsAuthenticated();
}

void GameServicesManager::submitLeaderboardScore(int score) {
    GameServices* provider = Provider();
    if (!provider || !provider->IsAuthenticated())
        return;
    provider->ReportScore(static_cast<int64_t>(score), leaderboardid, OnMain(*this, [](Component& c, bool ok) {
                              Log::Info(ok ? "Update Score Success" : "Update Score Fail", &c);
                          }));
}

void GameServicesManager::showLeaderboard() {
    if (GameServices* provider = Provider())
        provider->ShowLeaderboard(leaderboardid);
    Log::Info("showing leaderboard", this);
}

void GameServicesManager::scoreCallBack(bool flag) {
    Log::Info(flag ? "score submitted" : "score submitting failed", this);
}

void GoogleLogin::Awake() {
    Authenticate(*this);
}

// Lets the player try again when the attempt made in Awake did not succeed.
void GoogleLogin::ConnectBtn() {
    Authenticate(*this);
}

void GoogleLogin::BxhBtn() {
    Services& services = Services::Of(world());
    GameServices* provider = services.gameServices();
    if (!provider) {
        Log::Warning("No game services provider; no leaderboard to show", this);
        return;
    }
    // The settings value is the fallback that makes the button work in a scene without a manager.
    // A manager's non-empty identifier wins, since a scene may have overridden the settings there.
    std::string board = services.settings() ? services.settings()->gameServices.leaderboardAndroid : std::string();
    if (GameServicesManager::Instance && !GameServicesManager::Instance->leaderboardid.empty())
        board = GameServicesManager::Instance->leaderboardid;
    provider->ShowLeaderboard(board);
}

void googleAnalytic::Awake() {
    // Tracking is started in Awake so that it is already on when Start logs the screen view.
    if (Analytics* analytics = Services::Of(world()).analytics())
        analytics->StartTracking();
}

void googleAnalytic::Start() {
    Services& services = Services::Of(world());
    Analytics* analytics = services.analytics();
    if (!analytics)
        return;
    LevelProgressStore* progress = services.levelProgress();
    // Without a progress store the view is still logged, under an empty name.
    analytics->LogScreen(progress ? progress->currentLevelName() : std::string());
}

} // namespace vh
