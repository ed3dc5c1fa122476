// Where the renderer gets text glyphs from: coverage bitmaps per character and pixel size, and the line
// metrics to lay text out. The UI font provides one; tests can provide their own.
#pragma once

#include <cstdint>
#include <vector>

namespace vh {

struct GlyphImage {
    int width = 0;
    int height = 0;
    // From the pen position on the baseline to the bitmap's top-left corner, y up.
    int left = 0;
    int top = 0;
    float advance = 0.0f;
    std::vector<uint8_t> coverage; // width * height, top row first
};

struct LineMetrics {
    float ascent = 0.0f;  // above the baseline, positive
    float descent = 0.0f; // below the baseline, negative
    float lineGap = 0.0f;
    float lineHeight() const { return ascent - descent + lineGap; }
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // False when the character has no glyph (the renderer skips it).
    virtual bool Rasterize(char32_t character, int pixelSize, GlyphImage& out) = 0;
    virtual LineMetrics Metrics(int pixelSize) = 0;
};

} // namespace vh
