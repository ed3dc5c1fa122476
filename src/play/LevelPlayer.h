// A headless player for whole levels: it looks at the level the way a player does (the HUD, the build
// bar's offer, the tower panel, the ability bar, the perk menu, the build spots and routes drawn on the
// map, the creeps on the field) through the runner's queries, and acts only by tapping UI elements and
// points of the scene. Its log therefore replays as an ordinary script.
#pragma once

#include "core/ScenarioRunner.h"
#include "platform/ErrorOr.h"
#include "platform/Vector2.h"
#include "platform/Vector3.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

enum class PlayStrategy {
    // Builds whatever damage is cheapest per resource, wherever it covers most of the routes; never upgrades.
    Greedy,
    // On walkable platforms puts towers across the creeps' way so the route winds past more guns.
    Maze,
    // Builds a few towers and an economy, then saves for upgrades before building more.
    Saver,
    // Builds like the greedy player and also fires abilities into crowds and buys perks.
    Powers,
};

// "greedy", "maze", "saver", "powers".
const char* PlayStrategyName(PlayStrategy strategy);
ErrorOr<PlayStrategy> ParsePlayStrategy(std::string_view name);
std::vector<PlayStrategy> AllPlayStrategies();

class LevelPlayer final : public ScenarioPlayer {
public:
    // `progress` receives one line per cleared wave; may be empty.
    LevelPlayer(PlayStrategy strategy, std::function<void(const std::string&)> progress);

    ErrorOr<Json> Decide(const Json& counters) override;
    void Finish(const Json& summary) override;

    // What the player saw at the end: stars and gears from the level-end screen, life, waves.
    const Json& Result() const { return result_; }

private:
    struct Tile {
        Vector3 at;
        std::string platform;
        bool walkable = false;
        // Out of view or under the interface: a tap could not reach it.
        bool reachable = true;
        // The build bar refused it for good (not a platform cell, occupied by scenery).
        bool dead = false;
        // Built on by this player.
        bool used = false;
        // Frame until which a blocked or refused cell is left alone.
        int64_t retryAfter = 0;
    };
    struct Offer {
        std::string button;
        std::string name;
        std::string type;
        std::vector<int> cost;
        float dps = 0.0f;
        float range = 0.0f;
        bool aoe = false;
        // Its description says it hits ground creeps: flyers pass it by.
        bool groundOnly = false;
    };
    struct Tower {
        Vector3 at;
        std::string name;
        std::string type;
        int level = 1;
        bool maxed = false;
        // The last upgrade price its panel showed, -1 while unknown.
        int upgradeCost = -1;
        float coverage = 0.0f;
        float range = 0.0f;
        bool groundOnly = false;
        int64_t retryAfter = 0;
    };
    enum class TaskKind { None, Build, Upgrade, Ability, Perks };
    struct Task {
        TaskKind kind = TaskKind::None;
        int phase = 0;
        int tile = -1;
        int tower = -1;
        int tries = 0;
        // Perk menu: items worth buying seen in this look.
        int useful = 0;
        std::string button;
        std::string want;
        Vector3 aim;
    };

    ErrorOr<Json> Ask(const std::string& query, Json args = Json::array()) const;
    Json Tap(const std::string& element);
    Json TapWorld(Vector3 at);
    Json Wait(int frames, Json step = Json());

    ErrorOr<void> Setup();
    void Observe();
    // One progress line for each wave cleared since the last look.
    void ReportWaves(const Json& counters);
    void ReadRoutes();
    void ReadCatalogue(const Json& offer);
    Json Plan();
    Json StepTask();
    Json StepBuild();
    Json StepUpgrade();
    Json StepAbility();
    Json StepPerks();
    // The task's steps: Step taps and moves on to `phase`, looking again `frames` (a settle) later; TapAgain
    // taps a button that touch mode only armed; EndTask drops the task, the next look `waitFrames` later.
    // Each returns this frame's steps.
    Json Step(int phase, Json tap, int frames);
    Json Step(int phase, Json tap);
    Json TapAgain(const std::string& element);
    Json EndTask(int waitFrames);

    // Choices of the strategies.
    std::optional<Offer> BestDamageOffer(const std::vector<Offer>& offers, bool affordableOnly) const;
    std::optional<Offer> ChooseOffer(const std::vector<Offer>& offers) const;
    int ChooseTile(float range, bool preferRoute, bool sky = false) const;
    int ChooseUpgrade() const;
    bool WantsBuild() const;
    float Coverage(Vector3 at, float range) const;
    float FreshCoverage(Vector3 at, float range, bool sky) const;
    float RouteDistance(Vector3 at) const;
    bool Affordable(const std::vector<int>& cost) const;
    bool TileOpen(int tile);
    std::optional<Vector2> ScreenPoint(Vector3 at) const;
    std::vector<Offer> Offers(const Json& offer) const;
    int DamageTowerCount() const;
    bool LeavesSkyOpen(const Offer& offer) const;
    int CheapestKnownDamageCost() const;

    PlayStrategy strategy_;
    std::function<void(const std::string&)> progress_;
    int64_t frame_ = 0;
    int wait_ = 0;
    bool setUp_ = false;
    bool over_ = false;
    Task task_;

    // What the HUD shows.
    int life_ = 0;
    int lifeAtSetup_ = 0;
    int lifeAtWaveStart_ = 0;
    std::vector<int> resources_;
    int wave_ = 0;
    int totalWaves_ = 0;
    bool started_ = false;
    int wavesCleared_ = 0;
    int creepsKilled_ = 0;
    int lifeLostThisWave_ = 0;

    std::vector<Tile> tiles_;
    std::vector<std::vector<Vector3>> routes_;
    std::vector<Vector3> routeSamples_;
    bool walkableLevel_ = false;
    std::map<std::string, Offer> catalogue_;
    // Whether a tower's panel showed an upgrade when it was first looked at, by tower name.
    std::map<std::string, bool> upgradeKnown_;
    std::vector<Tower> towers_;
    int buildsDone_ = 0;
    int ffTries_ = 0;
    int64_t nextAbilityFrame_ = 0;
    int perkWave_ = -1;
    // The cheapest useful perk the menu showed; unknown at first, so the first look is free.
    static constexpr int kUnknownPerkCost = 0;
    int cheapestPerk_ = kUnknownPerkCost;
    bool perksExhausted_ = false;
    int64_t nextPerkFrame_ = 0;
    int64_t nextSpawnTapFrame_ = 0;
    int64_t nextGuideLookFrame_ = 0;
    Json taps_ = Json::array();
    Json result_;
};

struct PlayOptions {
    std::string level;
    uint64_t seed = 0;
    PlayStrategy strategy = PlayStrategy::Greedy;
    // Stops the run after this many frames when above 0; otherwise it runs to the end of the level.
    int maxFrames = 0;
    std::string contentDirectory;
    // Plays on a new save in a folder of its own, removed afterwards, so a play neither reads nor changes
    // the player's progress and plays at once do not share a file. Off: the run's usual stores.
    bool freshSave = true;
    // Runs on the new world before the level loads (a benchmark adds a system that counts each frame).
    std::function<void(World&)> prepare;
    // The runner's log line for every hub raise (a benchmark that counts what the game allocates leaves it out).
    bool logRaises = true;
};

// Plays a level with the player; the runner's log goes to `log`, one line per cleared wave to `progress`.
// The result holds the level, strategy, seed, won, life, stars, gears, waves, creeps killed, game time
// and frames.
ErrorOr<Json> PlayLevel(const PlayOptions& options, std::ostream& log,
                        const std::function<void(const std::string&)>& progress);

} // namespace vh
