// Glyphs for the renderer from the UI font, so drawn text matches what the UI toolkit measured.
#pragma once

#include "platform/render/GlyphSource.h"

namespace vh {

class Font;

class FontGlyphSource final : public GlyphSource {
public:
    explicit FontGlyphSource(const Font& font) : font_(font) {}
    bool Rasterize(char32_t character, int pixelSize, GlyphImage& out) override;
    LineMetrics Metrics(int pixelSize) override;

private:
    const Font& font_;
};

} // namespace vh
