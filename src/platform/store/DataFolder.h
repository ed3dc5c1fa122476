// Where the player's data lives: the --data-dir option, then VORNHALD_DATA_DIR, then the XDG data folder.
#pragma once

#include "platform/ErrorOr.h"

#include <filesystem>

namespace vh {

// The app's --data-dir option; an empty path clears the override.
void SetDataDirOverride(std::filesystem::path path);

// The data folder, created (owner only) when missing.
ErrorOr<std::filesystem::path> DataDirectory();

// The folder DataDirectory would use, without touching the disk.
ErrorOr<std::filesystem::path> ResolveDataDirectory();

} // namespace vh
