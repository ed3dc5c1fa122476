// One RGBA texture holding everything the UI draws: glyphs (per character and pixel size, white with their
// coverage as alpha), the UI sprites, and a white corner for plain quads. Entries are packed in shelves on
// first use and only the new ones are sent to the texture.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/Vector2.h"
#include "platform/render/GlyphSource.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class UiAtlas {
public:
    static constexpr int kSize = 2048;

    struct Entry {
        int width = 0, height = 0, left = 0, top = 0;
        float advance = 0.0f;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // v0 is the top row
        int border[4] = {0, 0, 0, 0};         // nine-slice borders in pixels: left, bottom, right, top
    };

    UiAtlas() = default;
    ~UiAtlas();
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;

    ErrorOr<void> Init();
    void SetGlyphSource(GlyphSource* source);
    bool HasGlyphSource() const { return source_ != nullptr; }

    // The glyph, rasterised and packed on first use; null when the source has none.
    const Entry* Glyph(char32_t character, int pixelSize);
    LineMetrics Metrics(int pixelSize);
    // A UI sprite by name (drawn by the sprite library), packed on first use; null if it cannot fit.
    const Entry* Sprite(std::string_view name);
    // Sends what was packed since the last call to the texture.
    void Upload();

    Vector2 WhiteUv() const { return {1.5f / kSize, 1.5f / kSize}; }
    unsigned texture() const { return texture_; }
    // Incremented whenever the atlas starts again (full); entries looked up before are stale then.
    int generation() const { return generation_; }

private:
    void Reset();
    // Packs an RGBA block; false when the atlas is full.
    bool Pack(int w, int h, const uint8_t* rgba, Entry& e);

    struct Pending {
        int x, y, w, h;
    };

    GlyphSource* source_ = nullptr;
    unsigned texture_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<Pending> pending_;
    bool fullUpload_ = true;
    std::map<std::pair<char32_t, int>, Entry> glyphs_;
    std::map<std::pair<char32_t, int>, bool> missing_;
    std::map<std::string, Entry, std::less<>> sprites_;
    std::map<int, LineMetrics> metrics_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    int generation_ = 0;
};

} // namespace vh
