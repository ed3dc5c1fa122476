// The headless scenario runner: loads a scene, plays a script of timed input, operations and queries
// against it with a fixed frame length and a seeded generator, and writes a JSON-lines log of every hub
// event, query result and log line. The same scene, seed and script give a byte-identical log.
#pragma once

#include "core/ScenarioRegistry.h"
#include "platform/ErrorOr.h"
#include "platform/Event.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vh {

// A player that looks at the level each frame and answers with the steps to run before it, as a script's
// steps run: the runner logs each one, so a player's log replays as a script.
class ScenarioPlayer {
public:
    virtual ~ScenarioPlayer() = default;
    // Called before every frame with the run's counters; returns a list of step bodies without "at" or
    // "frame" ({"do": "UI.Tap", "args": ["HUD/SpawnButton"]}). An error ends the run with it.
    virtual ErrorOr<Json> Decide(const Json& counters) = 0;
    // The run ended (game over, frames or time reached); the level is still loaded.
    virtual void Finish(const Json& summary) { (void)summary; }
};
class World;

struct ScenarioOptions {
    std::string scene;
    uint64_t seed = 0;
    // A JSON list of steps; null for none.
    Json script;
    std::string scriptLabel = "script";
    enum class Until { GameOver, Frames, Time } until = Until::GameOver;
    int frames = 0;
    float time = 0.0f;
    double frameLength = 1.0 / 60.0;
    // A run waiting for game over fails after this many frames (an hour at 60 per second); one waiting for
    // game time fails after four times the frames that time takes unscaled, or this many if more.
    int64_t maxFrames = 216000;
    std::string contentDirectory; // empty: the default content folder
    // Decides steps each frame besides the script's; not owned.
    ScenarioPlayer* player = nullptr;
    // The screen the run pretends to have, in pixels (layout and pointer rays depend on it).
    int screenWidth = 1280;
    int screenHeight = 720;
    // Drawn pixels per point of that screen.
    float pixelsPerPoint = 1.0f;
    // Runs on the new world before the scene loads (a replay puts back the values its level started from).
    std::function<void(World&)> prepare;
    // Writes a line for every hub raise to the log (off: only log messages and steps are written).
    bool logRaises = true;
};

// Keeps the counters of a run's summary from the hub's raises while it lives.
class RunCounters {
public:
    RunCounters();
    // creepsSpawned is read from the run state, less what it held when the counting began.
    Json Value(World& world) const;

private:
    Json counters_;
    int spawnedAtStart_ = 0;
    EventToken token_;
};

// The summary of a run: scene, seed, state, result, life, resources, frames, game time and the counters.
Json RunSummary(World& world, const std::string& scene, uint64_t seed, int64_t frames, const Json& counters);

// Feeds one checked script step to the world now: input is queued for the world's next frame, an operation
// or query runs and its result is returned. The error names what is wrong with the step.
ErrorOr<Json> ApplyScriptStep(const Json& step, World& world);

// Runs the scenario, writing log lines to `log`; returns the summary, or an error naming the scene or the
// step at fault.
ErrorOr<Json> RunScenario(const ScenarioOptions& options, std::ostream& log);

// Reads a script file: the error names the file and what is wrong.
ErrorOr<Json> LoadScenarioScript(const std::string& path);
// Reads a script's text as a file would be read.
ErrorOr<Json> ParseScenarioScript(std::string_view text, const std::string& label);
// Checks every step of a script without running it: the error names each malformed step.
ErrorOr<void> CheckScenarioScript(const Json& script, const std::string& label);

} // namespace vh
