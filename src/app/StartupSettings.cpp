/*
 * Reads the player's settings at start and spreads them over the input layer, the display state
 * and the window options. A problem is reported but does not stop the start. The options have to
 * be filled before the window is opened from them.
 */
#include "app/StartupSettings.h"

#include "platform/DisplayState.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/backend/WindowedApp.h"

#include <cstdio>

namespace vh {

StartupSettings LoadStartupSettings() {
    StartupSettings out;
    auto dir = ResolveConfigDirectory();
    // Returning here leaves the file path empty and the settings at their initial values.
    if (dir.IsError()) {
        Log::Warning("Settings: " + dir.GetError().message + "; defaults in use");
        return out;
    }
    out.file = dir.Value() / "settings.json";
    SettingsLoad load = LoadPlayerSettings(out.file);
    if (!load.problem.empty()) {
        std::string where = load.keptAside.empty() ? "" : "; kept aside as " + load.keptAside.string();
        std::fprintf(stderr, "vornhald: settings: %s%s; defaults in use\n", load.problem.c_str(), where.c_str());
    }
    out.settings = load.settings;
    return out;
}

void ApplyStartupSettings(const PlayerSettings& settings, World& world, AppOptions& options) {
    settings.ApplyTo(world.input);
    DisplayState::Of(world).Request(DisplayRequest::From(settings));
    options.window.width = settings.windowWidth;
    options.window.height = settings.windowHeight;
    options.window.fullscreen = settings.fullscreen;
}

} // namespace vh
