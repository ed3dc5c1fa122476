// Parses the executable's arguments into one of its modes. Bad arguments produce a message naming the
// argument; the caller prints it with the usage line.
#pragma once

#include "platform/ErrorOr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vh {

struct CommandLine {
    enum class Mode { Play, Headless, Help, Version, CheckContent, Run, PlayLevel, Replay };
    Mode mode = Mode::Play;
    int frames = 600;
    // Windowed: save the last of `frames` frames as a PNG; hidden: draw without showing the window.
    std::string screenshot;
    bool hidden = false;
    // The text size a screenshot is drawn at (1 to 2); screenshots read no player settings.
    float textSize = 1.0f;
    uint64_t seed = 0;
    std::string scene;
    std::string dataDir;
    // check-content: the folder to check; empty means the project's content folder.
    std::string contentDir;
    // run: the scenario to play.
    std::string script;
    std::string logFile;
    bool summary = false;
    // replay: the replay file; replayHeadless plays it without the window.
    std::string replay;
    bool replayHeadless = false;
    // run --list: print the script's operations and queries instead of running.
    bool list = false;
    enum class Until { GameOver, Frames, Time } until = Until::GameOver;
    bool framesGiven = false;
    // play-level (and the headless demo): the level to play and the player's strategy; empty is the
    // default strategy.
    std::string level;
    std::string strategy;
    float time = 0.0f;
};

ErrorOr<CommandLine> ParseCommandLine(const std::vector<std::string>& args);
// The short usage printed under an argument error.
const char* UsageText();
// The full page for --help: modes, options, files, environment and exit codes.
std::string HelpText();
// "vornhald 0.3.0".
std::string VersionText();

} // namespace vh
