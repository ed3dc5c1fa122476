// The colours that carry meaning in a level (which tiles take a tower, the cursor, a tower's reach, health
// and shield, the kinds of creep), one table per colour palette of the settings. The palettes for colour
// vision deficiencies keep every pair of a group far apart as those players see them; shapes carry the
// same meaning alongside (a cross on a tile that takes no tower, notches on the health bar, a body per
// kind of creep).
#pragma once

#include "platform/Color.h"
#include "platform/PlayerSettings.h"

#include <span>

namespace vh {

class World;

enum class ColourRole {
    BuildableTile,
    BlockedTile,
    Cursor,
    Range,
    HealthFill,
    ShieldFill,
    BarBack,
    CreepGround,
    CreepFlying,
    CreepArmoured,
    CreepShielded,
    CreepBoss,
    Count
};

namespace MeaningColours {

// Opaque; callers keep the alpha their marker was authored with.
Color Of(ColourPalette palette, ColourRole role);
// The palette the world's display request names (the standard one without a request).
ColourPalette Current(const World& world);
inline Color Current(const World& world, ColourRole role) {
    return Of(Current(world), role);
}
// The standard palette shows each creep in the colour of its own content; the others replace it.
bool ReplacesCreepTints(ColourPalette palette);

// Roles that are seen side by side and must not be mistaken for one another.
std::span<const std::span<const ColourRole>> Groups();

std::string_view RoleName(ColourRole role);

} // namespace MeaningColours

} // namespace vh
