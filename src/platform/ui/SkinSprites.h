// The game's UI skin, drawn in code like the rest of the sprites: panels, buttons and bars with a bevelled
// rim (nine-sliced), and full-colour icons for every tower family, ability, perk and resource. The two font
// sizes every panel uses live here too, so the whole interface reads alike.
#pragma once

#include "platform/ui/SpriteLibrary.h"

#include <string>
#include <string_view>
#include <vector>

namespace vh::UiSkin {

// Body text and labels; titles and big numbers.
inline constexpr int kFontSmall = 16;
inline constexpr int kFontLarge = 28;

// Draws the named skin sprite; false when the name is not one of the skin's.
bool Draw(std::string_view name, SpriteImage& out);
std::vector<std::string> Names();

} // namespace vh::UiSkin
