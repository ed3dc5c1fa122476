// The palette tables.
#include "core/MeaningColours.h"

#include "platform/DisplayState.h"

#include <array>

namespace vh {

namespace {

// Count comes last in the enum, so it equals the number of roles, 12. A new role goes before it
// and needs a colour at the same position in all four palette rows, since a short row still
// compiles and is padded with default colours.
constexpr int kRoles = static_cast<int>(ColourRole::Count);

// Splits 0xRRGGBB into channels from 0 to 1 with full alpha: 0x42A5F5 gives 66/255, 165/255 and
// 245/255, about 0.26, 0.65 and 0.96.
constexpr Color Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

// Rows in ColourRole order. Red against green is the pair deuteranopes and protanopes lose, blue against
// green the one tritanopes lose, so those palettes lean on blue against orange, and cyan against red.
constexpr std::array<std::array<Color, kRoles>, 4> kTables = {{
    // Standard
    {Hex(0x00FF00), Hex(0xFF0000), Hex(0xFFFFFF), Hex(0x8CF2FF), Hex(0xE53935), Hex(0x42A5F5), Hex(0x000000),
     Hex(0xC8B89A), Hex(0x9FC3E8), Hex(0x8A8F99), Hex(0x7FB0FF), Hex(0xB04A4A)},
    // Deuteranopia
    {Hex(0x42A5F5), Hex(0xD55E00), Hex(0xFFFFFF), Hex(0xF0E442), Hex(0xE69F00), Hex(0x56B4E9), Hex(0x000000),
     Hex(0xFDE68A), Hex(0x56B4E9), Hex(0x707070), Hex(0x1F4FA0), Hex(0xD55E00)},
    // Protanopia
    {Hex(0x42A5F5), Hex(0xD55E00), Hex(0xFFFFFF), Hex(0xF0E442), Hex(0xF0E442), Hex(0x42A5F5), Hex(0x000000),
     Hex(0xF0E442), Hex(0x42A5F5), Hex(0x707070), Hex(0x1F4FA0), Hex(0xD55E00)},
    // Tritanopia
    {Hex(0x00B8C8), Hex(0xE53935), Hex(0xFFFFFF), Hex(0xFB9A99), Hex(0xE53935), Hex(0x00B8C8), Hex(0x000000),
     Hex(0xF0E442), Hex(0xA6CEE3), Hex(0x707070), Hex(0x117733), Hex(0xE53935)},
}};

constexpr ColourRole kMarkers[] = {ColourRole::BuildableTile, ColourRole::BlockedTile, ColourRole::Cursor,
                                   ColourRole::Range};
constexpr ColourRole kBars[] = {ColourRole::HealthFill, ColourRole::ShieldFill, ColourRole::BarBack};
constexpr ColourRole kCreeps[] = {ColourRole::CreepGround, ColourRole::CreepFlying, ColourRole::CreepArmoured,
                                  ColourRole::CreepShielded, ColourRole::CreepBoss};
// These spans point at the arrays above, which have static storage, so the result of Groups stays
// valid for the whole program.
constexpr std::span<const ColourRole> kGroups[] = {kMarkers, kBars, kCreeps};

constexpr std::string_view kRoleNames[] = {"BuildableTile", "BlockedTile",   "Cursor",        "Range",
                                           "HealthFill",    "ShieldFill",    "BarBack",       "CreepGround",
                                           "CreepFlying",   "CreepArmoured", "CreepShielded", "CreepBoss"};
// Checks the number of names only; their order must be kept in step with ColourRole by hand.
static_assert(std::size(kRoleNames) == kRoles);

} // namespace

namespace MeaningColours {

Color Of(ColourPalette palette, ColourRole role) {
    // Both enum values are used directly as indexes without a range check, so the palette's
    // numbering must follow the row order and Count must not be passed. BlockedTile is 1 and picks
    // the second colour of a row.
    return kTables[static_cast<size_t>(palette)][static_cast<size_t>(role)];
}

ColourPalette Current(const World& world) {
    return DisplayState::RequestOf(&world).palette;
}

// The Standard row has creep colours too, so Of answers for them under any palette; this test
// tells a caller whether to apply them.
bool ReplacesCreepTints(ColourPalette palette) {
    return palette != ColourPalette::Standard;
}

std::span<const std::span<const ColourRole>> Groups() {
    return kGroups;
}

std::string_view RoleName(ColourRole role) {
    return kRoleNames[static_cast<size_t>(role)];
}

} // namespace MeaningColours

} // namespace vh
