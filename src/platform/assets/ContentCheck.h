// Loads every scene and resource file of a content folder, each in a fresh world and without waking
// anything, its settings.json when there is one, its sound recipes and music tracks, and collects every fault. Used by
// `vornhald check-content` and by tests.
#pragma once

#include "platform/assets/ContentRegistry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vh {

struct ContentCheckReport {
    int files = 0;
    // One entry per refused file: its full error, every fault on its own line.
    std::vector<std::string> refused;
    // Scenes the campaign's catalogue and the menus go to that have no file (filled by the game's rules).
    std::vector<std::string> missingScenes;

    bool ok() const { return files > 0 && refused.empty() && missingScenes.empty(); }
};

ContentCheckReport CheckContent(const ContentRegistry& registry, const std::filesystem::path& contentDirectory);

} // namespace vh
