/*
 * Plays a level through its interface: it reads the game with named queries and answers each frame
 * with the taps to make. Decide is the entry; after a one-time Setup of build spots and routes it
 * either advances the current task or lets Plan pick one. A task is a small state machine in
 * task_, whose phase says what to check after the last tap, while wait_ holds everything back
 * until the tap has taken effect. Finish turns the run's summary into a result, and PlayLevel
 * wires a player into a scenario run, with a private save if asked.
 */
#include "play/LevelPlayer.h"

#include "core/ScenarioRegistry.h"
#include "meta/MetaServices.h"
#include "platform/Mathf.h"
#include "platform/assets/Resources.h"
#include "platform/services/Settings.h"
#include "platform/store/Stores.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace vh {

namespace {

// Frames between two looks when nothing is going on: a player does not stare at every frame, and each
// look walks the interface.
constexpr int kIdleFrames = 6;
// Frames after a tap before its panel is read back: the tap lands in the next frame, the panel moves then.
constexpr int kSettleFrames = 2;
// A blocked or refused build spot is tried again after this many frames.
constexpr int kRetryFrames = 300;
// Creeps within this distance of each other count as one crowd for an ability.
constexpr float kCrowdRadius = 3.0f;
// Route points are sampled this far apart to measure how much of the routes a spot covers.
constexpr float kRouteStep = 0.5f;
// Guns a saver builds before it starts saving for upgrades.
constexpr int kSaverCore = 4;
// In touch mode a first tap only arms a button; it gets this many more before the player gives up on it.
constexpr int kArmedTaps = 2;

// The first whole number in a text ("Upgrade 40" -> 40, "18/20" -> 18), or -1.
int FirstNumber(const std::string& text) {
    // Everything before the first digit is skipped, a minus sign included, and reading stops at
    // the first character after the digits, so "12.7 dps" gives 12.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            int n = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9')
                n = n * 10 + (text[i++] - '0');
            return n;
        }
    }
    return -1;
}

// "Wave: 3/10" -> {3, 10}; no "/" gives a total of 0.
std::pair<int, int> WaveNumbers(const std::string& text) {
    const int wave = std::max(0, FirstNumber(text));
    const size_t slash = text.find('/');
    // The search for the total starts at the slash, so the wave number is not read twice. Text
    // without digits gives {0, 0} because the -1 is clamped.
    const int total = slash == std::string::npos ? 0 : std::max(0, FirstNumber(text.substr(slash)));
    return {wave, total};
}

// The damage per second a tower's stat text states ("Damage Per Second:  12 dps").
float StatedDps(const std::string& stats) {
    // Reading from the label on keeps earlier numbers in the text out. Without the label the
    // result is 0, and offers with 0 are never chosen as guns.
    const size_t at = stats.find("Damage Per Second:");
    return at == std::string::npos ? 0.0f : static_cast<float>(std::max(0, FirstNumber(stats.substr(at))));
}

// Distance on the ground plane; height is ignored, so a tower and a route at different heights
// still compare by their plan positions.
float FlatDistance(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Projects p onto the segment and clamps to its ends. With a at x 0, b at x 4 and p at x 6, z 3, t
// is 24/16 = 1.5, clamped to 1, so the distance is measured to b: about 3.6. A segment of no
// length measures to a.
float SegmentDistance(Vector3 p, Vector3 a, Vector3 b) {
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float len2 = abx * abx + abz * abz;
    float t = len2 > 0.0f ? ((p.x - a.x) * abx + (p.z - a.z) * abz) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return FlatDistance(p, {a.x + abx * t, a.y, a.z + abz * t});
}

// Anything but an array of at least three entries reads as the origin.
Vector3 ReadPoint(const Json& j) {
    if (!j.is_array() || j.size() < 3)
        return Vector3::zero();
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Adds the amounts of all resources as if they were worth the same, with negative amounts as 0:
// {40, -1, 10} gives 50. It serves to compare prices; whether one can be paid is for Affordable.
int Total(const std::vector<int>& cost) {
    int sum = 0;
    for (int c : cost)
        sum += std::max(0, c);
    return sum;
}

// The types that count as guns in coverage, gun counts and upgrades. "Resource" and "Block" offers
// are handled by name in ChooseOffer.
bool DealsDamage(const std::string& type) {
    return type == "Turret" || type == "AOE";
}

} // namespace

// These names are both printed in results and matched by ParsePlayStrategy, so changing one
// changes what callers must pass in.
const char* PlayStrategyName(PlayStrategy strategy) {
    switch (strategy) {
    case PlayStrategy::Greedy:
        return "greedy";
    case PlayStrategy::Maze:
        return "maze";
    case PlayStrategy::Saver:
        return "saver";
    case PlayStrategy::Powers:
        return "powers";
    }
    return "?";
}

// The match is exact, case included. Unknown input is cut to 40 characters so that the message
// stays short.
ErrorOr<PlayStrategy> ParsePlayStrategy(std::string_view name) {
    for (PlayStrategy s : AllPlayStrategies())
        if (name == PlayStrategyName(s))
            return s;
    return MakeError("unknown strategy '" + std::string(name.substr(0, 40)) + "' (greedy, maze, saver or powers)");
}

// ParsePlayStrategy searches this list, so a strategy missing here cannot be selected by name.
std::vector<PlayStrategy> AllPlayStrategies() {
    return {PlayStrategy::Greedy, PlayStrategy::Maze, PlayStrategy::Saver, PlayStrategy::Powers};
}

LevelPlayer::LevelPlayer(PlayStrategy strategy, std::function<void(const std::string&)> progress)
    : strategy_(strategy), progress_(std::move(progress)) {}

// Looks up entries of the Query kind only, so the player cannot change the game through it;
// changes go out as taps in the steps it returns. An unknown name is an error value for the caller
// to handle.
ErrorOr<Json> LevelPlayer::Ask(const std::string& query, Json args) const {
    const ScenarioRegistry::Entry* entry = ScenarioRegistry::Default().Find(query, ScenarioRegistry::Kind::Query);
    if (!entry)
        return MakeError("the runner has no query '" + query + "'");
    return entry->fn(args);
}

// Builds the step and nothing more; the tap happens only once Decide has returned it.
Json LevelPlayer::Tap(const std::string& element) {
    return Json{{"do", "UI.Tap"}, {"args", Json::array({element})}};
}

Json LevelPlayer::TapWorld(Vector3 at) {
    return Json{{"do", "UI.TapWorld"}, {"args", Json::array({at.x, at.y, at.z})}};
}

// Sets how many later Decide calls pass without a look. After Wait(2, tap) the tap goes out now,
// the next two calls return no steps and the third one looks again.
Json LevelPlayer::Wait(int frames, Json step) {
    wait_ = frames;
    Json out = Json::array();
    if (!step.is_null())
        out.push_back(std::move(step));
    return out;
}

// No value means the query failed or gave no point; callers treat such a spot as one they cannot
// tap.
std::optional<Vector2> LevelPlayer::ScreenPoint(Vector3 at) const {
    auto p = Ask("UI.WorldToScreen", Json::array({at.x, at.y, at.z}));
    if (p.IsError() || !p.Value().is_array())
        return std::nullopt;
    return Vector2(p.Value()[0].get<float>(), p.Value()[1].get<float>());
}

// Runs once, from Decide. The life at setup is taken after Observe has read it, and setUp_ is set
// last, so leaving early with an error does not count as set up.
ErrorOr<void> LevelPlayer::Setup() {
    const Json hud = VH_TRY(Ask("UIHUD.GetState"));
    if (hud.is_null())
        return MakeError("the level has no HUD to read; the player needs the level interface");
    const Json platforms = VH_TRY(Ask("PlatformTD.GetPlatformList"));
    for (const Json& p : platforms) {
        const bool walkable = p.value("walkable", false);
        // One walkable platform is enough to mark the whole level, which switches the maze
        // strategy from strongest guns to blocking the way.
        walkableLevel_ = walkableLevel_ || walkable;
        for (const Json& t : p["tiles"]) {
            Tile tile;
            tile.at = ReadPoint(t);
            tile.platform = p.value("name", "");
            tile.walkable = walkable;
            // A spot a tap cannot reach stays out of the plan: off the screen or under a panel.
            // Panels come and go; whether one covers the spot is asked again before each tap.
            std::optional<Vector2> screen = ScreenPoint(tile.at);
            // The point must lie within 4 to 1276 across and 4 to 716 down: (640, 700) is kept,
            // (640, 718) is not.
            tile.reachable =
                screen && screen->x >= 4.0f && screen->y >= 4.0f && screen->x <= 1276.0f && screen->y <= 716.0f;
            // Tasks refer to spots by their index in this list, so entries must not be removed or
            // reordered afterwards; a spot that falls out is only flagged.
            tiles_.push_back(tile);
        }
    }
    ReadRoutes();
    Observe();
    lifeAtSetup_ = life_;
    setUp_ = true;
    return {};
}

// Starts from empty lists, so a failed query leaves no routes. Every spot then scores 0 and
// ChooseTile finds none.
void LevelPlayer::ReadRoutes() {
    routes_.clear();
    routeSamples_.clear();
    auto paths = Ask("PathTD.GetPathList");
    if (paths.IsError())
        return;
    for (const Json& path : paths.Value()) {
        std::vector<Vector3> points;
        for (const Json& p : path["points"])
            points.push_back(ReadPoint(p));
        for (size_t i = 1; i < points.size(); ++i) {
            const float len = FlatDistance(points[i - 1], points[i]);
            // A stretch of 2.3 gets 4 steps, about 0.58 apart. Even a very short one gets 1, so no
            // stretch goes unsampled.
            const int steps = std::max(1, static_cast<int>(len / kRouteStep));
            // Each stretch adds its start but not its end, so a corner shared by two stretches
            // counts once. The route's last point is added after the loop.
            for (int s = 0; s < steps; ++s) {
                const float f = static_cast<float>(s) / static_cast<float>(steps);
                routeSamples_.push_back(Vector3::Lerp(points[i - 1], points[i], f));
            }
        }
        if (!points.empty())
            routeSamples_.push_back(points.back());
        routes_.push_back(std::move(points));
    }
}

// Refreshes life, wave and purse from the HUD. If the HUD cannot be read, the earlier values stay,
// so decisions go on with the last known state.
void LevelPlayer::Observe() {
    auto hud = Ask("UIHUD.GetState");
    if (hud.IsError() || hud.Value().is_null())
        return;
    const Json& h = hud.Value();
    life_ = std::max(0, FirstNumber(h.value("life", "")));
    auto [wave, total] = WaveNumbers(h.value("wave", ""));
    // Life at the first look in a new wave is the base for that wave's losses. It must be reset
    // before the loss is computed below: a base of 20 and a life of 17 give 3, and life won back
    // never makes the loss negative.
    if (wave != wave_) {
        lifeAtWaveStart_ = life_;
        lifeLostThisWave_ = 0;
    }
    wave_ = wave;
    totalWaves_ = total;
    started_ = started_ || wave_ > 0;
    lifeLostThisWave_ = std::max(0, lifeAtWaveStart_ - life_);
    resources_.clear();
    // An entry without a number becomes 0 instead of being dropped, because costs are matched to
    // resources by position.
    for (const Json& r : h["resources"])
        resources_.push_back(std::max(0, FirstNumber(r.get<std::string>())));
}

// Missing fields fall back to empty or 0 instead of failing, and an answer that is not an array
// gives no offers.
std::vector<LevelPlayer::Offer> LevelPlayer::Offers(const Json& offer) const {
    std::vector<Offer> out;
    if (!offer.is_array())
        return out;
    for (const Json& o : offer) {
        Offer x;
        x.button = o.value("button", "");
        x.name = o.value("name", "");
        x.type = o.value("type", "");
        x.cost = o.value("cost", std::vector<int>{});
        const std::string stats = o.value("stats", "");
        x.dps = StatedDps(stats);
        x.aoe = stats.find("(AOE)") != std::string::npos || x.type == "AOE";
        // The only sign of a gun that cannot hit flyers is the word "ground" in its description,
        // in lower case.
        x.groundOnly = o.value("desp", "").find("ground") != std::string::npos;
        x.range = o.value("range", 0.0f);
        out.push_back(std::move(x));
    }
    return out;
}

// Remembers the latest offer under each name, so Plan and WantsBuild know prices and ranges while
// no panel is open. The button is cleared because it belongs to the panel just read.
void LevelPlayer::ReadCatalogue(const Json& offer) {
    for (Offer& o : Offers(offer)) {
        o.button.clear();
        catalogue_[o.name] = o;
    }
}

// Amounts of 0 or less need nothing, even for a resource the purse does not have. A cost of {30,
// 0, 5} with only two resources fails on the third.
bool LevelPlayer::Affordable(const std::vector<int>& cost) const {
    for (size_t i = 0; i < cost.size(); ++i)
        if (cost[i] > 0 && (i >= resources_.size() || resources_[i] < cost[i]))
            return false;
    return true;
}

// Length of route within range, whatever other towers reach it: 12 samples at 0.5 make 6. It is
// stored with each tower and later ranks them for upgrades.
float LevelPlayer::Coverage(Vector3 at, float range) const {
    float n = 0.0f;
    for (Vector3 p : routeSamples_)
        if (FlatDistance(at, p) <= range)
            n += 1.0f;
    return n * kRouteStep;
}

// Route covered by a new tower, each stretch counting less the more towers already reach it, so the
// guns spread over every route instead of piling up at one bend. A gun that reaches the sky counts only
// the others that do: a flight down a road guarded by ground guns alone goes through.
float LevelPlayer::FreshCoverage(Vector3 at, float range, bool sky) const {
    float n = 0.0f;
    for (size_t i = 0; i < routeSamples_.size(); ++i) {
        if (FlatDistance(at, routeSamples_[i]) > range)
            continue;
        int covering = 0;
        for (const Tower& t : towers_)
            if (DealsDamage(t.type) && (!sky || !t.groundOnly) && FlatDistance(t.at, routeSamples_[i]) <= t.range)
                ++covering;
        // A sample no gun reaches yet adds 1, one with two guns on it adds 1/3. The result is 0
        // only where the spot reaches no route at all.
        n += 1.0f / static_cast<float>(1 + covering);
    }
    return n * kRouteStep;
}

// Without routes the result is the largest float, so no spot then passes for one on the creeps'
// way.
float LevelPlayer::RouteDistance(Vector3 at) const {
    float best = std::numeric_limits<float>::max();
    for (const std::vector<Vector3>& route : routes_)
        for (size_t i = 1; i < route.size(); ++i)
            best = std::min(best, SegmentDistance(at, route[i - 1], route[i]));
    return best;
}

// Damage for its price: a splash tower hits a few creeps at once, so it counts double.
std::optional<LevelPlayer::Offer> LevelPlayer::BestDamageOffer(const std::vector<Offer>& offers,
                                                               bool affordableOnly) const {
    std::optional<Offer> best;
    float bestValue = 0.0f;
    for (const Offer& o : offers) {
        if (!DealsDamage(o.type) || o.dps <= 0.0f || (affordableOnly && !Affordable(o.cost)) || LeavesSkyOpen(o))
            continue;
        // A splash gun of 12 dps at 40 scores 12 * 2 / 40 = 0.6 and beats a single-target gun of
        // 20 dps at 40 with 0.5. A free offer is divided by 1, and on a tie the earlier offer
        // stays.
        const float value = o.dps * (o.aoe ? 2.0f : 1.0f) / static_cast<float>(std::max(1, Total(o.cost)));
        if (!best || value > bestValue) {
            best = o;
            bestValue = value;
        }
    }
    return best;
}

// Only the greedy player fills the map with guns that flyers pass by; the others keep at least half their guns
// for the sky.
bool LevelPlayer::LeavesSkyOpen(const Offer& offer) const {
    if (strategy_ == PlayStrategy::Greedy || !offer.groundOnly)
        return false;
    int groundOnly = 0;
    for (const Tower& t : towers_)
        groundOnly += DealsDamage(t.type) && t.groundOnly ? 1 : 0;
    // Tests the counts as they would be after this build. With 3 guns, 1 of them ground-only, 2 *
    // 2 > 4 is false and the offer may be taken; as the very first gun, 1 * 2 > 1 refuses it.
    return (groundOnly + 1) * 2 > DamageTowerCount() + 1;
}

int LevelPlayer::DamageTowerCount() const {
    int n = 0;
    for (const Tower& t : towers_)
        n += DealsDamage(t.type) ? 1 : 0;
    return n;
}

// -1 says that no gun has been seen yet. Callers must check for it before comparing prices.
int LevelPlayer::CheapestKnownDamageCost() const {
    int best = -1;
    for (const auto& [name, o] : catalogue_)
        if (DealsDamage(o.type) && (best < 0 || Total(o.cost) < best))
            best = Total(o.cost);
    return best;
}

// Picks from an open panel by strategy, with the special rules first and damage for the price as
// the fallback. No value means that nothing here is wanted or payable, and StepBuild then gives
// the spot up for a while.
std::optional<LevelPlayer::Offer> LevelPlayer::ChooseOffer(const std::vector<Offer>& offers) const {
    const Tile* tile = task_.tile >= 0 ? &tiles_[static_cast<size_t>(task_.tile)] : nullptr;
    if (strategy_ == PlayStrategy::Saver && DamageTowerCount() >= kSaverCore) {
        // One economy tower early pays for the upgrades later.
        const bool hasEconomy =
            std::any_of(towers_.begin(), towers_.end(), [](const Tower& t) { return t.type == "Resource"; });
        // Needs a started level and no such tower yet, so only one is picked. If none can be paid
        // for, the choice goes on to the guns below.
        if (!hasEconomy && started_)
            for (const Offer& o : offers)
                if (o.type == "Resource" && Affordable(o.cost))
                    return o;
    }
    if (strategy_ == PlayStrategy::Saver && DamageTowerCount() >= kSaverCore) {
        // Past its first guns a saver wants towers that can grow: one whose panel showed an upgrade, else
        // one not yet looked at.
        std::optional<Offer> best;
        int bestRank = -1;
        float bestValue = 0.0f;
        for (const Offer& o : offers) {
            if (!DealsDamage(o.type) || o.dps <= 0.0f || !Affordable(o.cost) || LeavesSkyOpen(o))
                continue;
            auto known = upgradeKnown_.find(o.name);
            // Rank 2 is a tower known to have an upgrade, 1 one not yet opened, 0 one known to
            // have none. Rank goes before value: an unopened gun worth 0.2 beats a dead end worth
            // 0.9. StepUpgrade fills in what is known.
            const int rank = known == upgradeKnown_.end() ? 1 : known->second ? 2 : 0;
            const float value = o.dps * (o.aoe ? 2.0f : 1.0f) / static_cast<float>(std::max(1, Total(o.cost)));
            if (rank > bestRank || (rank == bestRank && value > bestValue)) {
                best = o;
                bestRank = rank;
                bestValue = value;
            }
        }
        return best;
    }
    if (strategy_ == PlayStrategy::Maze && !walkableLevel_) {
        // No platform to wind the creeps across: make every cell count with the strongest gun it can pay for.
        std::optional<Offer> best;
        // Compares plain damage without dividing by the price, since cells are scarce here and not
        // money.
        for (const Offer& o : offers)
            if (DealsDamage(o.type) && o.dps > 0.0f && Affordable(o.cost) && !LeavesSkyOpen(o) &&
                (!best || o.dps * (o.aoe ? 2.0f : 1.0f) > best->dps * (best->aoe ? 2.0f : 1.0f)))
                best = o;
        return best;
    }
    if (strategy_ == PlayStrategy::Maze && tile && tile->walkable && DamageTowerCount() >= 3) {
        // Walls only need to stand in the way; a cheap block does that as well as a gun.
        const int gun = CheapestKnownDamageCost();
        // A block must cost at most half of the cheapest known gun: with a gun at 40, up to 20.
        // While no gun's price is known, no block is taken.
        for (const Offer& o : offers)
            if (o.type == "Block" && Affordable(o.cost) && gun > 0 && Total(o.cost) * 2 <= gun)
                return o;
    }
    return BestDamageOffer(offers, true);
}

// Asks the game about one spot just before it is tapped. The screen point comes first because both
// later queries need it. Refusals leave marks on the tile that ChooseTile respects.
bool LevelPlayer::TileOpen(int index) {
    Tile& tile = tiles_[static_cast<size_t>(index)];
    std::optional<Vector2> screen = ScreenPoint(tile.at);
    if (!screen) {
        // Lasting, as nothing sets reachable again after Setup.
        tile.reachable = false;
        return false;
    }
    auto over = Ask("UI.IsOverUI", Json::array({screen->x, screen->y}));
    if (over.IsError() || over.Value().get<bool>()) {
        // A panel may close soon, so this wait is a quarter of the usual one: 75 frames.
        tile.retryAfter = frame_ + kRetryFrames / 4;
        return false;
    }
    auto check = Ask("BuildManager.CheckBuildPoint", Json::array({screen->x, screen->y}));
    if (check.IsError())
        return false;
    const std::string status = check.Value().value("status", "");
    if (status == "Available")
        return true;
    // A spot without a platform is dropped for good; other refusals may pass and are tried again
    // after 300 frames.
    if (status == "NoPlatform")
        tile.dead = true;
    else
        tile.retryAfter = frame_ + kRetryFrames;
    return false;
}

// Returns the index of the free spot with the most fresh coverage, or -1. Spots that reach no
// route are left out, since a gun there would never fire at the creeps' way; on equal scores the
// earlier spot stays.
int LevelPlayer::ChooseTile(float range, bool preferRoute, bool sky) const {
    int best = -1;
    float bestScore = -1.0f;
    const float cell = 1.5f;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.reachable || t.dead || t.used || t.retryAfter > frame_)
            continue;
        float score = FreshCoverage(t.at, range, sky);
        if (score <= 0.0f)
            continue;
        // On a walkable platform a tower standing on the creeps' way makes them walk around it.
        if (preferRoute && t.walkable && RouteDistance(t.at) < cell * 0.6f)
            score += 1000.0f;
        if (score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

// Picks the gun that covers the most route. A negative upgradeCost means the price is unknown, so
// the tower stays a candidate and its panel has to be opened to learn it.
int LevelPlayer::ChooseUpgrade() const {
    int best = -1;
    for (size_t i = 0; i < towers_.size(); ++i) {
        const Tower& t = towers_[i];
        if (t.maxed || t.retryAfter > frame_ || !DealsDamage(t.type))
            continue;
        if (t.upgradeCost >= 0 && !resources_.empty() && resources_[0] < t.upgradeCost)
            continue;
        if (best < 0 || t.coverage > towers_[static_cast<size_t>(best)].coverage)
            best = static_cast<int>(i);
    }
    return best;
}

bool LevelPlayer::WantsBuild() const {
    // Prices are known only after a build panel has been read, so the first build attempt is made
    // blind.
    if (catalogue_.empty())
        return true;
    std::vector<Offer> known;
    for (const auto& [name, o] : catalogue_)
        known.push_back(o);
    // Asked without regard to the purse: what matters here is the gun worth waiting for, even if
    // it cannot be paid yet.
    std::optional<Offer> best = BestDamageOffer(known, false);
    // Only mines seen so far (a cell that would cut a route offers nothing else): keep looking.
    if (!best)
        return true;
    const bool canPayBest = Affordable(best->cost);
    // Saving for a perk only once the guns keep up with the waves: a few, and more as the level goes on.
    if (strategy_ == PlayStrategy::Powers && DamageTowerCount() >= 4 + wave_ && started_ && !perksExhausted_ &&
        cheapestPerk_ != kUnknownPerkCost && best && !resources_.empty() &&
        resources_[0] < cheapestPerk_ + Total(best->cost) && lifeLostThisWave_ == 0)
        return false; // saving for a perk
    if (strategy_ == PlayStrategy::Saver && DamageTowerCount() >= kSaverCore) {
        const bool anyUpgradable =
            std::any_of(towers_.begin(), towers_.end(), [](const Tower& t) { return !t.maxed && DealsDamage(t.type); });
        // Saving for upgrades, unless creeps got through in this wave.
        if (anyUpgradable && lifeLostThisWave_ == 0) {
            const bool hasEconomy =
                std::any_of(towers_.begin(), towers_.end(), [](const Tower& t) { return t.type == "Resource"; });
            // The same exception as in ChooseOffer: the one economy tower may still be built while
            // saving.
            if (!hasEconomy && started_)
                for (const Offer& o : known)
                    if (o.type == "Resource" && Affordable(o.cost))
                        return true;
            return false;
        }
    }
    return canPayBest;
}

// Drops the task, so the first look after the wait goes to Plan. Callers set retry frames on the
// tile or tower before this, or Plan could pick the same one again at once.
Json LevelPlayer::EndTask(int waitFrames) {
    task_ = Task{};
    wait_ = waitFrames;
    return Json::array();
}

// Sets the phase that will run after the wait, so each phase begins by checking what the previous
// tap did.
Json LevelPlayer::Step(int phase, Json tap, int frames) {
    task_.phase = phase;
    return Wait(frames, std::move(tap));
}

Json LevelPlayer::Step(int phase, Json tap) {
    return Step(phase, std::move(tap), kSettleFrames);
}

// Keeps the phase, so the same check runs again after the tap. Callers compare tries with
// kArmedTaps, which ends the repeats.
Json LevelPlayer::TapAgain(const std::string& element) {
    ++task_.tries;
    return Wait(kSettleFrames, Tap(element));
}

// Runs every frame, even while waiting, but reports only when the number of cleared waves changes.
// The fresh Observe makes the line show current life and resources.
void LevelPlayer::ReportWaves(const Json& counters) {
    const int cleared = counters.value("wavesCleared", 0);
    creepsKilled_ = counters.value("creepsDestroyed", 0);
    if (cleared == wavesCleared_)
        return;
    wavesCleared_ = cleared;
    Observe();
    if (!progress_)
        return;
    std::ostringstream line;
    line << "wave " << wavesCleared_ << "/" << totalWaves_ << ": life " << life_ << ", resources";
    // Gives a line such as "wave 3/10: life 18, resources 40/5, creeps killed 27".
    for (size_t i = 0; i < resources_.size(); ++i)
        line << (i ? "/" : " ") << resources_[i];
    line << ", creeps killed " << creepsKilled_;
    progress_(line.str());
}

// One call per frame. The frame counter advances even during a wait, because all retry and
// next-look frames are compared with it. Waiting comes before everything that looks at the
// interface, so no half-finished panel is read.
ErrorOr<Json> LevelPlayer::Decide(const Json& counters) {
    ++frame_;
    ReportWaves(counters);
    if (wait_ > 0) {
        --wait_;
        return Json::array();
    }
    if (!setUp_) {
        // The interface lays itself out in its first frames; what lies under it is known only then.
        if (frame_ < 3)
            return Json::array();
        VH_TRY(Setup());
    }
    // A guide shown over the level waits for its button, as a player would press it.
    if (frame_ >= nextGuideLookFrame_) {
        // Looks for the guide at most every 30 frames. Tapping it leaves task_ untouched, so a
        // task in progress goes on in the same phase afterwards.
        nextGuideLookFrame_ = frame_ + 30;
        auto guide = Ask("UI.IsShown", Json::array({"TutorialDoneBtn"}));
        if (!guide.IsError() && guide.Value().get<bool>())
            return Wait(kSettleFrames, Tap("TutorialDoneBtn"));
    }
    if (task_.kind != TaskKind::None)
        return StepTask();
    return Plan();
}

// Goes through the possible actions in order of priority and returns at the first that applies:
// close the perk menu, fast forward, upgrade, build, ability, perks, next wave. With nothing to do
// it idles for a few frames.
Json LevelPlayer::Plan() {
    Observe();
    auto menu = Ask("UIMainControl.GetState");
    if (!menu.IsError() && menu.Value().value("perkMenu", false))
        return Wait(kSettleFrames, Tap("PerkMenu/CloseButton"));

    // Fast forward goes off whenever the game pauses (the perk menu); put it back on.
    auto ff = Ask("GameControl.IsFastForwardOn");
    if (!ff.IsError() && ff.Value().is_boolean()) {
        // Seeing it on resets the count. After three taps without success the player goes on
        // without it, so a button that does not respond cannot hold up the plan.
        if (ff.Value().get<bool>())
            ffTries_ = 0;
        else if (ffTries_ < 3) {
            ++ffTries_;
            return Wait(kSettleFrames, Tap("HUD/FFButton"));
        }
    }

    // Only asks whether any spot is left; the real choice below uses the range of the gun it can
    // pay for.
    const bool anyTileLeft = ChooseTile(6.0f, false) >= 0;
    const bool upgrades =
        strategy_ == PlayStrategy::Saver || !anyTileLeft || (strategy_ == PlayStrategy::Maze && !WantsBuild());
    if (upgrades && started_) {
        const int t = ChooseUpgrade();
        // A saver first builds its core of four guns and upgrades earlier only if there is no spot
        // left for more.
        if (t >= 0 && (strategy_ != PlayStrategy::Saver || DamageTowerCount() >= kSaverCore || !anyTileLeft)) {
            task_ = Task{TaskKind::Upgrade};
            task_.tower = t;
            return StepTask();
        }
    }

    if (WantsBuild()) {
        // Stands in until a payable gun is known; then that gun's range and reach decide which
        // spot is best.
        float range = 6.0f;
        bool sky = false;
        std::vector<Offer> known;
        for (const auto& [name, o] : catalogue_)
            known.push_back(o);
        if (std::optional<Offer> best = BestDamageOffer(known, true)) {
            range = std::max(1.0f, best->range);
            sky = !best->groundOnly;
        }
        const bool maze = strategy_ == PlayStrategy::Maze && walkableLevel_;
        // TileOpen marks refused spots, so the next ChooseTile moves on to another. The limit
        // keeps one look from querying the whole map.
        for (int tries = 0; tries < 12; ++tries) {
            const int tile = ChooseTile(range, maze, sky);
            if (tile < 0)
                break;
            if (!TileOpen(tile))
                continue;
            task_ = Task{TaskKind::Build};
            task_.tile = tile;
            return StepTask();
        }
    }

    if (strategy_ == PlayStrategy::Powers && started_) {
        auto bar = Ask("UIAbilityButton.GetState");
        if (!bar.IsError() && bar.Value().value("on", false) && frame_ >= nextAbilityFrame_) {
            const Json& b = bar.Value();
            const std::string energyText = b.value("energy", "");
            const int energy = std::max(0, FirstNumber(energyText));
            const size_t slash = energyText.find('/');
            // "80/100" gives energy 80 and full 100. Without a slash full stays 0, which turns the
            // full-bar rule off.
            const int full = slash == std::string::npos ? 0 : FirstNumber(energyText.substr(slash));
            auto units = Ask("Unit.GetUnitList");
            std::vector<Vector3> creeps;
            if (!units.IsError())
                for (const Json& u : units.Value())
                    if (u.value("kind", "") == "creep")
                        creeps.push_back(ReadPoint(u["position"]));
            int crowd = 0;
            Vector3 aim;
            // Takes each creep as a centre, counts those within 3 of it, itself included, and aims
            // at the mean of the largest group. For creeps at x 0, 2 and 4 the middle one counts
            // 3, the outer ones 2, and the aim is x 2.
            for (Vector3 c : creeps) {
                int n = 0;
                Vector3 sum = Vector3::zero();
                for (Vector3 d : creeps) {
                    if (FlatDistance(c, d) <= kCrowdRadius) {
                        ++n;
                        sum = sum + d;
                    }
                }
                if (n > crowd) {
                    crowd = n;
                    aim = sum * (1.0f / static_cast<float>(n));
                }
            }
            // A crowd is worth a cast; a full bar is wasted energy, so any creep will do then.
            const bool worth = crowd >= 3 || (crowd >= 1 && full > 0 && energy >= full);
            if (worth) {
                for (const Json& button : b["buttons"]) {
                    const std::string label = button.value("label", "");
                    // A label ending in "s" or "m" is taken as remaining time, such as "12s", so
                    // that button is passed over.
                    const bool cooling = !label.empty() && (label.back() == 's' || label.back() == 'm');
                    if (!button.value("pressable", false) || cooling ||
                        static_cast<float>(energy) < button.value("cost", 0.0f))
                        continue;
                    task_ = Task{TaskKind::Ability};
                    task_.button = "AbilityBar/" + button.value("button", "");
                    task_.aim = aim;
                    nextAbilityFrame_ = frame_ + 60;
                    return StepTask();
                }
            }
            // Reached when no cast was worth it or no button was ready; the next look at the bar
            // comes 20 frames later, against 60 after a cast.
            nextAbilityFrame_ = frame_ + 20;
        }
        // A look at the perks once a wave, when the purse could pay the cheapest one seen so far.
        const bool newWave = perkWave_ != wave_;
        if (wave_ > 0 && !resources_.empty() && resources_[0] >= cheapestPerk_ &&
            (newWave || (!perksExhausted_ && frame_ >= nextPerkFrame_))) {
            auto shown = Ask("UI.IsShown", Json::array({"HUD/PerkButton"}));
            // Noted even if the button turns out to be hidden, so it is not asked for at every
            // look. A new wave also clears perksExhausted_, since a larger purse or later wave may
            // open something.
            perkWave_ = wave_;
            nextPerkFrame_ = frame_ + 600;
            if (newWave)
                perksExhausted_ = false;
            if (!shown.IsError() && shown.Value().get<bool>()) {
                task_ = Task{TaskKind::Perks};
                return StepTask();
            }
        }
    }

    // Calling the next wave early only when the field is clear.
    if (frame_ >= nextSpawnTapFrame_) {
        auto spawn = Ask("UI.IsShown", Json::array({"HUD/SpawnButton"}));
        if (!spawn.IsError() && spawn.Value().get<bool>()) {
            // Before the first wave there is nothing to wait for. Later a single creep in the unit
            // list is enough to hold the tap back.
            bool clear = true;
            if (started_) {
                auto units = Ask("Unit.GetUnitList");
                if (!units.IsError())
                    for (const Json& u : units.Value())
                        clear = clear && u.value("kind", "") != "creep";
            }
            if (clear) {
                nextSpawnTapFrame_ = frame_ + 30;
                return Wait(kSettleFrames, Tap("HUD/SpawnButton"));
            }
        }
    }
    return Wait(kIdleFrames);
}

// Runs one phase of the current task. Plan calls it right after creating a task, so the first tap
// goes out in the same frame.
Json LevelPlayer::StepTask() {
    switch (task_.kind) {
    case TaskKind::Build:
        return StepBuild();
    case TaskKind::Upgrade:
        return StepUpgrade();
    case TaskKind::Ability:
        return StepAbility();
    case TaskKind::Perks:
        return StepPerks();
    case TaskKind::None:
        break;
    }
    return Json::array();
}

// Taps the spot, picks from the panel that opens, then checks whether the panel closed. The
// reference to the tile stays valid because the list does not grow after Setup.
Json LevelPlayer::StepBuild() {
    Tile& tile = tiles_[static_cast<size_t>(task_.tile)];
    switch (task_.phase) {
    case 0:
        return Step(1, TapWorld(tile.at));
    case 1: {
        auto state = Ask("UIBuildButton.GetState");
        // The tap opened something else (a tower stands there), did not land or met a cell it cannot build on.
        if (state.IsError() || !state.Value().value("on", false) || !state.Value().contains("status") ||
            state.Value()["status"].get<int>() != 1) {
            tile.retryAfter = frame_ + kRetryFrames;
            return EndTask(kIdleFrames);
        }
        auto offer = Ask("UIBuildButton.GetOffer");
        if (offer.IsError())
            return EndTask(kIdleFrames);
        // The catalogue is filled before choosing, so even a refused panel teaches prices, and the
        // last phase can look the chosen tower up by name.
        ReadCatalogue(offer.Value());
        // The purse may have changed since Plan read it, and the choice depends on what can be
        // paid now.
        Observe();
        std::optional<Offer> choice = ChooseOffer(Offers(offer.Value()));
        if (!choice) {
            // Nothing here it wants or can pay for (a cell that would cut the route offers only mines).
            tile.retryAfter = frame_ + kRetryFrames;
            return EndTask(kIdleFrames);
        }
        task_.button = choice->button;
        task_.want = choice->name;
        return Step(2, Tap("BuildBar/" + choice->button));
    }
    case 2: {
        auto state = Ask("UIBuildButton.GetState");
        const bool on = !state.IsError() && state.Value().value("on", false);
        // An armed button needs a second tap. It gets at most two more; after that the open panel
        // counts as a refusal and the spot rests for 300 frames.
        if (on && state.Value().value("armed", -1) >= 0 && task_.tries < kArmedTaps)
            return TapAgain("BuildBar/" + task_.button);
        // A closed panel is read as a completed build, and the tower is recorded from the
        // catalogue entry of the name chosen earlier.
        if (!on) {
            Tower t;
            t.at = tile.at;
            t.name = task_.want;
            t.type = catalogue_.count(task_.want) ? catalogue_[task_.want].type : "";
            t.range = catalogue_.count(task_.want) ? catalogue_[task_.want].range : 6.0f;
            t.groundOnly = catalogue_.count(task_.want) && catalogue_[task_.want].groundOnly;
            t.coverage = Coverage(tile.at, t.range);
            towers_.push_back(t);
            tile.used = true;
            ++buildsDone_;
            // On a walkable platform the new tower can change the creeps' way, so the routes are
            // sampled again before the next spot is chosen.
            if (walkableLevel_)
                ReadRoutes();
        } else {
            tile.retryAfter = frame_ + kRetryFrames;
        }
        return EndTask(kSettleFrames);
    }
    default:
        break;
    }
    return EndTask(kIdleFrames);
}

// Opens the tower's panel, taps the cheapest upgrade it can pay for, then compares the level text
// to see whether it took effect.
Json LevelPlayer::StepUpgrade() {
    Tower& tower = towers_[static_cast<size_t>(task_.tower)];
    // The tower's body sits on the platform; a tap a little above the cell centre meets it.
    const Vector3 body{tower.at.x, tower.at.y - 0.2f, tower.at.z};
    switch (task_.phase) {
    case 0: {
        std::optional<Vector2> screen = ScreenPoint(body);
        // A tower without a screen point is treated as covered by a panel, so both cases take the
        // same short rest of 75 frames.
        auto over = screen ? Ask("UI.IsOverUI", Json::array({screen->x, screen->y})) : ErrorOr<Json>(Json(true));
        if (over.IsError() || over.Value().get<bool>()) {
            tower.retryAfter = frame_ + kRetryFrames / 4;
            return EndTask(kIdleFrames);
        }
        return Step(1, TapWorld(body));
    }
    case 1: {
        auto buttons = Ask("UITowerView.GetButtons");
        auto state = Ask("UITowerView.GetState");
        if (buttons.IsError() || state.IsError() || !buttons.Value().value("on", false)) {
            tower.retryAfter = frame_ + kRetryFrames;
            return EndTask(kIdleFrames);
        }
        const int n = buttons.Value().value("upgrades", 0);
        // Only a tower still at level 1 tells whether its type can grow; at a higher level, no
        // more upgrades just means it has reached the end.
        if (tower.level == 1)
            upgradeKnown_[tower.name] = n > 0;
        if (n == 0) {
            tower.maxed = true;
            return EndTask(kIdleFrames);
        }
        Observe();
        int choice = -1;
        int choiceCost = 0;
        int cheapest = -1;
        for (int i = 0; i < n; ++i) {
            const int cost = FirstNumber(state.Value().value(i == 0 ? "upgrade1" : "upgrade2", ""));
            if (cost < 0)
                continue;
            // Two minimums are kept: the cheapest upgrade of all and the cheapest it can pay for.
            // With prices 60 and 90, a purse of 70 takes the first; a purse of 50 takes none,
            // notes 60, and ChooseUpgrade passes the tower over until 60 is there.
            if (cheapest < 0 || cost < cheapest)
                cheapest = cost;
            if (!resources_.empty() && cost <= resources_[0] && (choice < 0 || cost < choiceCost)) {
                choice = i;
                choiceCost = cost;
            }
        }
        if (choice < 0) {
            tower.upgradeCost = cheapest;
            tower.retryAfter = frame_ + kIdleFrames * 10;
            return EndTask(kIdleFrames);
        }
        // Holds the level text from before the tap; the next phase takes a different text as proof
        // of the upgrade.
        task_.want = state.Value().value("level", "");
        task_.button = choice == 0 ? "TowerView/Upgrade1" : "TowerView/Upgrade2";
        return Step(2, Tap(task_.button));
    }
    case 2: {
        auto buttons = Ask("UITowerView.GetButtons");
        auto state = Ask("UITowerView.GetState");
        if (!buttons.IsError() && !state.IsError() && buttons.Value().value("on", false)) {
            const bool armed =
                buttons.Value().value("armedUpgrade1", false) || buttons.Value().value("armedUpgrade2", false);
            if (state.Value().value("level", "") != task_.want) {
                ++tower.level;
                // The name can change with the level, and the old price no longer applies, so the
                // cost goes back to unknown.
                tower.name = state.Value().value("name", tower.name);
                tower.upgradeCost = -1;
            } else if (armed && task_.tries < kArmedTaps) {
                return TapAgain(task_.button);
            } else {
                tower.retryAfter = frame_ + kIdleFrames * 10;
            }
        }
        return EndTask(kSettleFrames);
    }
    default:
        break;
    }
    return EndTask(kIdleFrames);
}

// Taps the ability's button, then follows what the bar shows: a target being selected gets the tap
// at the aim Plan computed, an armed button gets another tap, and anything else ends the task.
Json LevelPlayer::StepAbility() {
    switch (task_.phase) {
    case 0:
        return Step(1, Tap(task_.button));
    case 1: {
        auto bar = Ask("UIAbilityButton.GetState");
        if (bar.IsError())
            return EndTask(kIdleFrames);
        if (bar.Value().value("selectingTarget", false))
            return Step(2, TapWorld(task_.aim));
        for (const Json& b : bar.Value()["buttons"])
            if (b.value("armed", false) && task_.tries < kArmedTaps)
                return TapAgain(task_.button);
        return EndTask(kIdleFrames);
    }
    default:
        break;
    }
    return EndTask(kIdleFrames);
}

// Phase 1 selects the next item, phase 2 reads its details and perhaps buys it, and the two
// alternate until the list is used up. Phase 9 follows the tap that closes the menu.
Json LevelPlayer::StepPerks() {
    // Menus fade in real time; a quarter second is 15 frames.
    constexpr int kMenuFrames = 18;
    switch (task_.phase) {
    case 0:
        return Step(1, Tap("HUD/PerkButton"), kMenuFrames);
    case 1: {
        auto items = Ask("UIPerkMenu.GetItems");
        auto menu = Ask("UIPerkMenu.GetState");
        if (items.IsError() || menu.IsError() || menu.Value().is_null() || !menu.Value().value("on", false)) {
            return EndTask(kIdleFrames);
        }
        // task_.tries counts the items looked at, in menu order.
        const Json& list = items.Value()["items"];
        while (task_.tries < static_cast<int>(list.size())) {
            const Json& item = list[static_cast<size_t>(task_.tries)];
            // Advanced before the item is judged, so coming back to this phase always moves on to
            // the next item and the loop must end.
            ++task_.tries;
            if (item.value("purchased", false) || item.value("unavailable", false))
                continue;
            task_.button = "PerkMenu/" + item.value("button", "");
            return Step(2, Tap(task_.button));
        }
        // If a full pass found nothing of use, Plan does not open the menu again until the next
        // wave.
        perksExhausted_ = task_.useful == 0;
        return Step(9, Tap("PerkMenu/CloseButton"), kMenuFrames);
    }
    case 2: {
        auto items = Ask("UIPerkMenu.GetItems");
        auto menu = Ask("UIPerkMenu.GetState");
        Observe();
        // The default "x" makes a missing requirement count as unmet. Only an empty requirement
        // together with the text "Purchase" means the item can be bought.
        if (!items.IsError() && !menu.IsError() && menu.Value().value("requirement", "x").empty() &&
            menu.Value().value("purchase", "") == "Purchase") {
            std::vector<int> cost;
            for (const Json& c : items.Value()["cost"])
                cost.push_back(std::max(0, FirstNumber(c.get<std::string>())));
            const std::string desp = items.Value().value("description", "");
            // Perks for weapons taken over by hand are no use to a player who never takes one over.
            const bool handHeld = desp.find("weapon") != std::string::npos ||
                                  desp.find("Hand-held") != std::string::npos ||
                                  desp.find("first person") != std::string::npos;
            // The first price seen replaces the unknown marker; after that the lowest one stays.
            // Plan and WantsBuild use it to decide when to look and how much to save.
            if (!cost.empty() && !handHeld)
                cheapestPerk_ = std::min(cheapestPerk_ == kUnknownPerkCost ? Total(cost) : cheapestPerk_, Total(cost));
            if (!handHeld)
                ++task_.useful;
            // Life back is worth any price once life is lost; everything else is bought from what is left over
            // after the next gun.
            const bool lifeBack = desp.find("back") != std::string::npos &&
                                  (desp.find("life") != std::string::npos || desp.find("lives") != std::string::npos);
            const int gun = std::max(0, CheapestKnownDamageCost());
            // With 100 in the purse, a perk at 60 and the cheapest gun at 40, 40 is left and the
            // perk is bought; at 61 it is not. Only the first resource is compared.
            const bool spare = !resources_.empty() && !cost.empty() && resources_[0] - cost[0] >= gun;
            if (!handHeld && Affordable(cost) && ((lifeBack && life_ < lifeAtSetup_) || (!lifeBack && spare)))
                return Step(1, Tap("PerkMenu/Purchase"));
        }
        // Goes back without a tap or a wait, so the next item is selected in the next frame.
        task_.phase = 1;
        return Json::array();
    }
    case 9:
    default:
        break;
    }
    return EndTask(kSettleFrames);
}

// Builds the result from three sources: the run's summary, the end screen where one is shown, and
// the player's own counts of towers, upgrades and spots.
void LevelPlayer::Finish(const Json& summary) {
    over_ = true;
    // The last wave's clear ends the run before another look.
    ReportWaves(summary);
    int stars = 0;
    int gears = 0;
    bool endScreen = false;
    auto vic = Ask("UI.IsShown", Json::array({"VicCanvas"}));
    // With an end screen, the stars are those actually shown and the gears come from the reward
    // text. A lost level without one keeps 0 for both.
    if (!vic.IsError() && vic.Value().get<bool>()) {
        endScreen = true;
        for (const char* star : {"VicCanvas/Star1", "VicCanvas/Star2", "VicCanvas/Star3"}) {
            auto shown = Ask("UI.IsShown", Json::array({star}));
            stars += !shown.IsError() && shown.Value().get<bool>() ? 1 : 0;
        }
        auto reward = Ask("UI.GetText", Json::array({"RewardText"}));
        if (!reward.IsError() && reward.Value().is_string())
            gears = std::max(0, FirstNumber(reward.Value().get<std::string>()));
    } else if (summary.value("won", false)) {
        // A level without the level-end screen: the stars its life would have earned.
        const int life = summary.value("life", 0);
        // Life 9 gives 1 star, 10 and 19 give 2, and 20 gives 3.
        stars = life < 10 ? 1 : life < 20 ? 2 : 3;
    }
    int upgrades = 0;
    // A tower starts at level 1, so its level less 1 is the number of upgrades it received.
    for (const Tower& t : towers_)
        upgrades += t.level - 1;
    result_ = Json{
        {"level", summary.value("scene", "")},
        {"strategy", PlayStrategyName(strategy_)},
        {"seed", summary.value("seed", 0)},
        {"won", summary.value("won", false)},
        {"state", summary.value("state", "")},
        {"life", summary.value("life", 0)},
        {"stars", stars},
        {"gears", gears},
        {"endScreen", endScreen},
        {"wavesCleared", summary.value("wavesCleared", 0)},
        {"totalWaves", totalWaves_},
        {"creepsKilled", summary.value("creepsDestroyed", 0)},
        {"creepsArrived", summary.value("creepsArrived", 0)},
        {"towersBuilt", buildsDone_},
        {"upgrades", upgrades},
        {"unreachableSpots", std::count_if(tiles_.begin(), tiles_.end(), [](const Tile& t) { return !t.reachable; })},
        {"resources", summary.value("resources", Json::array())},
        {"gameTime", summary.value("gameTime", 0.0)},
        {"frames", summary.value("frames", 0)}};
}

// Runs one level from start to end. The run holds a plain pointer to the player, so the player has
// to stay alive until RunScenario returns.
ErrorOr<Json> PlayLevel(const PlayOptions& options, std::ostream& log,
                        const std::function<void(const std::string&)>& progress) {
    LevelPlayer player(options.strategy, progress);
    ScenarioOptions run;
    run.scene = options.level;
    run.seed = options.seed;
    run.scriptLabel = "player";
    run.contentDirectory = options.contentDirectory;
    run.player = &player;
    run.prepare = options.prepare;
    run.logRaises = options.logRaises;
    // With 0 or less the run keeps the scenario's own default end condition.
    if (options.maxFrames > 0) {
        run.until = ScenarioOptions::Until::Frames;
        run.frames = options.maxFrames;
    }
    // The private save lives as long as the play and goes with it, whatever the run's outcome.
    struct FreshSave {
        std::filesystem::path folder;
        std::unique_ptr<Stores> stores;
        // The order matters: the services were built on these stores, so they go first, then the
        // stores close, and only then is the folder deleted. The error code keeps a failed delete
        // from throwing in a destructor.
        ~FreshSave() {
            if (!stores)
                return;
            MetaServices::Reset();
            stores.reset();
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } fresh;
    if (options.freshSave) {
        static int plays = 0;
        // The process id separates plays in different processes, and the counter those within one.
        fresh.folder = std::filesystem::temp_directory_path() /
                       ("vornhald-play-" + std::to_string(getpid()) + "-" + std::to_string(++plays));
        std::error_code ec;
        std::filesystem::create_directories(fresh.folder, ec);
        if (ec)
            return MakeError("cannot make a folder for the play's save: " + fresh.folder.string());
        fresh.stores = VH_TRY(Stores::Open(fresh.folder / Stores::kFileName));
        const std::filesystem::path content = options.contentDirectory.empty()
                                                  ? DefaultContentDirectory()
                                                  : std::filesystem::path(options.contentDirectory);
        Settings settings = VH_TRY(LoadSettings(content / "settings.json"));
        // Must come before RunScenario, so that the level runs against the private save.
        MetaServices::Install(std::make_unique<MetaServices>(*fresh.stores, std::move(settings)));
    }
    const auto start = std::chrono::steady_clock::now();
    Json summary = VH_TRY(RunScenario(run, log));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Json result = player.Result();
    // The player's result stays null if Finish was never called; the plain summary is returned
    // then.
    if (result.is_null())
        result = summary;
    // Rounded to milliseconds: 12.34567 becomes 12.346.
    result["wallSeconds"] = std::round(wall * 1000.0) / 1000.0;
    return result;
}

} // namespace vh
