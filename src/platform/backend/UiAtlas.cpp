/*
 * Keeps a copy of the atlas texture in memory and fills it as glyphs and sprites are first asked
 * for. Lookups go through the maps; a miss fetches the image, and Pack copies it into pixels_ and
 * queues its rectangle, which reaches the texture only at the next Upload. When there is no room
 * left, Reset empties the pixels and the maps together and raises the generation, so entry
 * pointers obtained earlier must not be used after it changes. Init and Upload need a current GL
 * context, and Upload has to run after the lookups and before the drawing that uses them.
 */
#include "platform/backend/UiAtlas.h"

#include "platform/Log.h"
#include "platform/backend/GlApi.h"
#include "platform/ui/SpriteLibrary.h"

#include <algorithm>

namespace vh {

namespace {
constexpr int kPadding = 1;
// WhiteUv points at 1.5 / kSize, the centre of pixel (1, 1), so the block must keep covering that
// pixel.
constexpr int kWhiteBlock = 4;
} // namespace

UiAtlas::~UiAtlas() {
    if (texture_)
        glDeleteTextures(1, &texture_);
}

ErrorOr<void> UiAtlas::Init() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Nearest: glyphs are drawn at whole pixels, and sprites must not bleed into their neighbours.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Reset();
    Upload();
    if (glGetError() != GL_NO_ERROR)
        return MakeError("the UI atlas texture could not be created");
    return {};
}

// A new source discards the sprites too, because they share the pixels with the old source's
// glyphs.
void UiAtlas::SetGlyphSource(GlyphSource* source) {
    if (source_ == source)
        return;
    source_ = source;
    Reset();
}

void UiAtlas::Reset() {
    pixels_.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
    for (int y = 0; y < kWhiteBlock; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y * kSize * 4), kWhiteBlock * 4, uint8_t{255});
    glyphs_.clear();
    missing_.clear();
    sprites_.clear();
    metrics_.clear();
    pending_.clear();
    fullUpload_ = true;
    // The first shelf starts beside the white block, at x = 4 + 1 = 5.
    shelfX_ = kWhiteBlock + kPadding;
    shelfY_ = 0;
    shelfHeight_ = kWhiteBlock;
    ++generation_;
}

// Straight after a Reset, a 10 by 12 block lands at (5, 0): u0 is 5/2048, u1 is 15/2048, the next
// block starts at x = 16, and the shelf grows to 12 high, so the next shelf begins at y = 13.
bool UiAtlas::Pack(int w, int h, const uint8_t* rgba, Entry& e) {
    if (w > kSize || h > kSize)
        return false;
    // Shelves only move downwards; space left at the end of a closed one stays unused until a
    // Reset.
    if (shelfX_ + w + kPadding > kSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_ + kPadding;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + kPadding > kSize)
        return false;
    for (int y = 0; y < h; ++y)
        std::copy_n(rgba + static_cast<size_t>(y) * w * 4, w * 4,
                    pixels_.begin() + static_cast<std::ptrdiff_t>(((shelfY_ + y) * kSize + shelfX_) * 4));
    e.width = w;
    e.height = h;
    e.u0 = static_cast<float>(shelfX_) / kSize;
    e.v0 = static_cast<float>(shelfY_) / kSize;
    e.u1 = static_cast<float>(shelfX_ + w) / kSize;
    e.v1 = static_cast<float>(shelfY_ + h) / kSize;
    pending_.push_back({shelfX_, shelfY_, w, h});
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

LineMetrics UiAtlas::Metrics(int pixelSize) {
    auto it = metrics_.find(pixelSize);
    if (it != metrics_.end())
        return it->second;
    LineMetrics m = source_ ? source_->Metrics(pixelSize) : LineMetrics{};
    metrics_[pixelSize] = m;
    return m;
}

const UiAtlas::Entry* UiAtlas::Glyph(char32_t character, int pixelSize) {
    auto key = std::make_pair(character, pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return &it->second;
    if (!source_ || missing_.contains(key))
        return nullptr;
    GlyphImage img;
    int w = 0, h = 0;
    if (source_->Rasterize(character, pixelSize, img)) {
        w = std::max(img.width, 0);
        h = std::max(img.height, 0);
    }
    if (img.coverage.size() < static_cast<size_t>(w) * h || w > kSize || h > kSize) {
        // Remembered so that the source is not asked again for this glyph until a Reset.
        missing_[key] = true;
        return nullptr;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 255);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
        rgba[i * 4 + 3] = img.coverage[i];
    Entry e;
    if (!Pack(w, h, rgba.data(), e)) {
        // Full: start again; what this frame already drew may show stale glyphs for one frame.
        Log::Warning("UI atlas is full; starting it again");
        Reset();
        if (!Pack(w, h, rgba.data(), e))
            return nullptr;
    }
    e.left = img.left;
    e.top = img.top;
    e.advance = img.advance;
    // Map nodes do not move on later insertions, so the returned pointer holds until the next
    // Reset.
    return &glyphs_.emplace(key, e).first->second;
}

const UiAtlas::Entry* UiAtlas::Sprite(std::string_view name) {
    if (auto it = sprites_.find(name); it != sprites_.end())
        return &it->second;
    const SpriteImage& img = SpriteLibrary::Default().Get(name);
    if (img.width <= 0 || img.height <= 0 || img.rgba.size() < static_cast<size_t>(img.width) * img.height * 4)
        return nullptr;
    Entry e;
    if (!Pack(img.width, img.height, img.rgba.data(), e)) {
        Log::Warning("UI atlas is full; starting it again");
        Reset();
        if (!Pack(img.width, img.height, img.rgba.data(), e))
            return nullptr;
    }
    std::copy(std::begin(img.border), std::end(img.border), std::begin(e.border));
    return &sprites_.emplace(std::string(name), e).first->second;
}

void UiAtlas::Upload() {
    // Without a texture the flags stay as they are, so the first Upload after Init creates it
    // still sends everything.
    if (!texture_ || (!fullUpload_ && pending_.empty()))
        return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fullUpload_) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    } else {
        // Each rectangle is read out of the full image, whose rows are kSize pixels apart, not
        // p.w.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, kSize);
        for (const Pending& p : pending_)
            glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels_.data() + (static_cast<size_t>(p.y) * kSize + p.x) * 4);
        // Unpack state belongs to the context; left set, it would make other texture uploads read
        // their rows at the wrong stride.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    pending_.clear();
    fullUpload_ = false;
}

} // namespace vh
