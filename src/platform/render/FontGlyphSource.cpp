#include "platform/render/FontGlyphSource.h"

#include "platform/ui/Font.h"

namespace vh {

bool FontGlyphSource::Rasterize(char32_t character, int pixelSize, GlyphImage& out) {
    GlyphBitmap g = font_.RasterizeGlyph(character, pixelSize);
    out.width = g.width;
    out.height = g.height;
    out.left = g.bearingX;
    out.top = g.bearingY;
    out.advance = g.advance;
    out.coverage = std::move(g.pixels);
    return true;
}

LineMetrics FontGlyphSource::Metrics(int pixelSize) {
    LineMetrics m;
    m.ascent = font_.Ascent(pixelSize);
    // The font gives the baseline distance; what is not ascent lies below the baseline.
    m.descent = m.ascent - font_.LineHeight(pixelSize);
    m.lineGap = 0.0f;
    return m;
}

} // namespace vh
