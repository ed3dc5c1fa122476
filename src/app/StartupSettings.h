// The player's settings as the window opens: read (or replaced by defaults when broken, with the problem
// reported), then handed to the input layer and the window options.
#pragma once

#include "platform/PlayerSettings.h"

#include <filesystem>

namespace vh {

struct AppOptions;
class World;

struct StartupSettings {
    PlayerSettings settings;
    // Empty when there is no config folder to keep them in (no home); saving is then skipped.
    std::filesystem::path file;
};

// Never fails; a broken file's problem goes to stderr and the log.
StartupSettings LoadStartupSettings();
void ApplyStartupSettings(const PlayerSettings& settings, World& world, AppOptions& options);

} // namespace vh
