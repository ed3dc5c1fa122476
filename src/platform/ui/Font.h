// The UI font: DejaVu Sans read from the system through stb_truetype, for text measurement in layout and
// glyph bitmaps for the renderer's atlas. Without the file, a fixed fallback metric keeps headless layout
// working.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// 8-bit coverage, rows top to bottom. Bearings are in pixels from the pen position on the baseline: x to
// the bitmap's left edge, y up to its top edge.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int bearingX = 0;
    int bearingY = 0;
    float advance = 0.0f;
    std::vector<uint8_t> pixels;
};

class Font {
public:
    Font();
    ~Font();
    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;

    // The shared UI font, loaded once from the first file of the search list that reads.
    static Font& Default();
    static ErrorOr<Font> LoadFile(const std::string& path);
    static ErrorOr<Font> FromMemory(std::vector<uint8_t> data, const std::string& origin);
    // Where Default looks: $VH_FONT_PATH first, then the usual system places of DejaVu Sans.
    static std::vector<std::string> SearchPaths();

    bool IsLoaded() const;
    // Distance between two baselines for text of this size.
    float LineHeight(int fontSize) const;
    float Ascent(int fontSize) const;
    float Advance(char32_t cp, int fontSize) const;
    // Width of the widest line and the height of all lines; '\n' breaks lines.
    Vector2 Measure(std::string_view utf8, int fontSize) const;
    GlyphBitmap RasterizeGlyph(char32_t cp, int pixelSize) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Decodes UTF-8; a malformed sequence yields U+FFFD and resumes at the next byte.
std::vector<char32_t> DecodeUtf8(std::string_view utf8);
// One code point from `utf8` at byte `i`, which is moved past it (`i` must be inside the string).
char32_t DecodeUtf8At(std::string_view utf8, size_t& i);

} // namespace vh
