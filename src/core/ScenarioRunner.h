// The headless scenario runner: loads a scene, plays a script of timed input, operations and queries
// against it with a fixed frame length and a seeded generator, and writes a JSON-lines log of every hub
// event, query result and log line. The same scene, seed and script give a byte-identical log.
#pragma once

#include "core/ScenarioRegistry.h"
#include "platform/ErrorOr.h"

#include <cstdint>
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
};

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
