// What a content folder must hold beyond loading: every name it gives (sprites, sounds, music, scenes, item
// IDs) resolves, every route has somewhere to go, every wave has creeps, prices and stats are in range, the
// tower database follows the upgrade tables' order and its upgrade chains link up, and every level the
// campaign and the menus go to has a scene. Works on the files' JSON so that each fault names its pointer.
#pragma once

#include "platform/assets/ContentCheck.h"

#include <filesystem>

namespace vh {

// Adds each fault to report.refused as "<file>: <JSON pointer>: <what is wrong>" and each level scene the
// campaign's catalogue names without a file to report.missingScenes.
void CheckContentRules(const std::filesystem::path& contentDirectory, ContentCheckReport& report);

// Loading with the game's types, then the rules above: what `vornhald check-content` runs.
ContentCheckReport CheckGameContent(const std::filesystem::path& contentDirectory);

} // namespace vh
