// Named UI sprites, drawn in code and cached: no image files ship with the game. Besides the fixed names
// (see Names()), "Glyph:<character>" draws a character of the UI font and "#RRGGBB" or "#RRGGBBAA" a solid
// colour. An unknown name gives a magenta checker and one warning.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

struct SpriteImage {
    int width = 0;
    int height = 0;
    // RGBA, 8 bits a channel, rows top to bottom, straight alpha.
    std::vector<uint8_t> rgba;
    // Nine-slice borders in pixels (left, bottom, right, top); zero for sprites that stretch whole.
    int border[4] = {0, 0, 0, 0};
    bool placeholder = false;

    uint32_t PixelAt(int x, int y) const; // 0xRRGGBBAA
};

class SpriteLibrary {
public:
    static SpriteLibrary& Default();

    // Drawn on first use, then cached; the reference stays valid for the library's life.
    const SpriteImage& Get(std::string_view name);
    // Whether the name draws a real sprite rather than the placeholder.
    static bool IsKnown(std::string_view name);
    static std::vector<std::string> Names();

private:
    std::map<std::string, SpriteImage, std::less<>> cache_;
};

} // namespace vh
