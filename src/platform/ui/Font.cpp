// Font loading and metrics through stb_truetype; this file holds the library's implementation.
#include "platform/ui/Font.h"

#include "platform/Log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stb/stb_truetype.h>

namespace vh {

namespace {

// Fallback metrics, in units of the font size, chosen close to DejaVu Sans so layouts look alike.
constexpr float kFallbackAdvance = 0.6f;
constexpr float kFallbackLineHeight = 1.17f;
constexpr float kFallbackAscent = 0.93f;
// A font file larger than this is not a UI font; refuse rather than read it whole.
constexpr std::streamoff kMaxFontBytes = 64 * 1024 * 1024;

} // namespace

// A parsed font together with the file bytes it is read from. The vertical metrics stay in font
// units until Scale turns them into pixels.
struct Font::Impl {
    std::vector<uint8_t> data;
    // Points into `data`, so those bytes must stay in place for as long as the font is used.
    stbtt_fontinfo info{};
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;

    // Maps the em square, not the ascent-to-descent height, to fontSize pixels.
    float Scale(int fontSize) const { return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(fontSize)); }
};

// The special members are defined here because unique_ptr can only destroy Impl where the type is
// complete.
Font::Font() = default;
Font::~Font() = default;
// A moved-from font has no Impl and so answers with the fallback metrics.
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

std::vector<std::string> Font::SearchPaths() {
    std::vector<std::string> paths;
    if (const char* env = std::getenv("VH_FONT_PATH"); env && *env)
        paths.emplace_back(env);
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
                          "/usr/local/share/fonts/DejaVuSans.ttf"})
        paths.emplace_back(p);
    return paths;
}

Font& Font::Default() {
    // The initializer runs once, so a failed search warns a single time and the fallback font
    // stays for the rest of the run.
    static Font font = [] {
        for (const std::string& path : SearchPaths()) {
            auto loaded = LoadFile(path);
            if (loaded)
                return loaded.ReleaseValue();
        }
        Log::Warning("UI font: DejaVuSans.ttf not found (install fonts-dejavu-core or set VH_FONT_PATH); text "
                     "uses a fixed fallback metric");
        return Font();
    }();
    return font;
}

ErrorOr<Font> Font::LoadFile(const std::string& path) {
    // Opening at the end lets tellg give the file size, which is checked before anything is
    // allocated.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return MakeError("font file '" + path + "': cannot be opened");
    std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxFontBytes)
        return MakeError("font file '" + path + "': unexpected size " + std::to_string(size));
    in.seekg(0);
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), size))
        return MakeError("font file '" + path + "': read failed");
    return FromMemory(std::move(data), path);
}

ErrorOr<Font> Font::FromMemory(std::vector<uint8_t> data, const std::string& origin) {
    auto impl = std::make_unique<Impl>();
    // The bytes move to their final home before stbtt_InitFont, which stores a pointer to them.
    // Moving the Impl pointer into the Font later leaves that address unchanged.
    impl->data = std::move(data);
    // stb_truetype trusts the offset table; check the basic shape first so a truncated file is refused.
    if (impl->data.size() < 12)
        return MakeError("font '" + origin + "': too short to be a TrueType file");
    int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset))
        return MakeError("font '" + origin + "': not a TrueType font");
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    // Descent is normally negative, so the subtraction adds the two extents. A sum of zero or less
    // would give lines no height.
    if (impl->ascent - impl->descent <= 0)
        return MakeError("font '" + origin + "': broken vertical metrics");
    Font font;
    font.impl_ = std::move(impl);
    return font;
}

bool Font::IsLoaded() const {
    return impl_ != nullptr;
}

float Font::LineHeight(int fontSize) const {
    if (!impl_)
        return kFallbackLineHeight * static_cast<float>(fontSize);
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->Scale(fontSize);
}

float Font::Ascent(int fontSize) const {
    if (!impl_)
        return kFallbackAscent * static_cast<float>(fontSize);
    return static_cast<float>(impl_->ascent) * impl_->Scale(fontSize);
}

float Font::Advance(char32_t cp, int fontSize) const {
    if (!impl_)
        return kFallbackAdvance * static_cast<float>(fontSize);
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &advance, &bearing);
    return static_cast<float>(advance) * impl_->Scale(fontSize);
}

// Walks the text once, tracking the current line's width and the widest so far. Empty text returns
// early and takes no line height, while a lone '\n' counts as two lines.
Vector2 Font::Measure(std::string_view utf8, int fontSize) const {
    if (fontSize <= 0 || utf8.empty())
        return {};
    float widest = 0.0f;
    float line = 0.0f;
    int lines = 1;
    char32_t previous = 0;
    float scale = impl_ ? impl_->Scale(fontSize) : 0.0f;
    // Decoded in place: text is measured every time a label changes.
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = DecodeUtf8At(utf8, i);
        if (cp == U'\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            // Kerning must not pair the last glyph of one line with the first of the next.
            previous = 0;
            ++lines;
            continue;
        }
        if (cp == U'\r')
            continue;
        if (cp == U'\t')
            cp = U' ';
        // Kerning comes in font units, unlike Advance, which is already in pixels, hence the scale
        // here.
        if (impl_ && previous)
            line += static_cast<float>(
                        stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(previous), static_cast<int>(cp))) *
                    scale;
        line += Advance(cp, fontSize);
        previous = cp;
    }
    // The last line has no '\n' to close it, so it is compared here.
    widest = std::max(widest, line);
    return {widest, static_cast<float>(lines) * LineHeight(fontSize)};
}

// Fills in the advance even when there is nothing to draw, so a space still moves the pen. A
// non-positive size returns an empty glyph.
GlyphBitmap Font::RasterizeGlyph(char32_t cp, int pixelSize) const {
    GlyphBitmap glyph;
    if (pixelSize <= 0)
        return glyph;
    glyph.advance = Advance(cp, pixelSize);
    if (!impl_) {
        // A hollow box per glyph, so missing-font text is still visible and the same on every machine.
        if (cp == U' ')
            return glyph;
        // At size 20 the advance is 12, so the box is 10 wide with a one-pixel gap on each side,
        // and 13 high (13.95 cut down). The minimum of 1 keeps tiny sizes drawable.
        glyph.width = std::max(1, static_cast<int>(glyph.advance) - 2);
        glyph.height = std::max(1, static_cast<int>(kFallbackAscent * static_cast<float>(pixelSize) * 0.75f));
        glyph.bearingX = 1;
        glyph.bearingY = glyph.height;
        glyph.pixels.assign(static_cast<size_t>(glyph.width * glyph.height), 0);
        for (int y = 0; y < glyph.height; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                bool edge = x == 0 || y == 0 || x == glyph.width - 1 || y == glyph.height - 1;
                glyph.pixels[static_cast<size_t>(y * glyph.width + x)] = edge ? 255 : 0;
            }
        }
        return glyph;
    }
    float scale = impl_->Scale(pixelSize);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&impl_->info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    glyph.width = std::max(0, x1 - x0);
    glyph.height = std::max(0, y1 - y0);
    glyph.bearingX = x0;
    // stb_truetype's y axis points down, so a top edge 15 pixels above the baseline arrives as y0
    // = -15 and becomes a bearing of 15.
    glyph.bearingY = -y0;
    if (glyph.width > 0 && glyph.height > 0) {
        glyph.pixels.assign(static_cast<size_t>(glyph.width * glyph.height), 0);
        stbtt_MakeCodepointBitmap(&impl_->info, glyph.pixels.data(), glyph.width, glyph.height, glyph.width, scale,
                                  scale, static_cast<int>(cp));
    }
    return glyph;
}

// Reads the sequence length from the lead byte, then shifts in six bits per continuation byte. E2
// 82 AC has two extra bytes: 0x2, then 0x82, then 0x20AC. Each failure moves `i` by exactly one
// byte, so callers' loops always advance.
char32_t DecodeUtf8At(std::string_view s, size_t& i) {
    auto byte = static_cast<unsigned char>(s[i]);
    int extra = byte < 0x80 ? 0 : (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xE ? 2 : (byte >> 3) == 0x1E ? 3 : -1;
    // The negative case must be tested first, before `extra` is cast to an unsigned type. The
    // second test catches a sequence cut off by the end of the string.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
    // bytes.
    char32_t cp = extra == 0 ? byte : (byte & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        auto next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            // Skipping only the lead byte keeps the byte that broke the sequence: C3 41 yields
            // U+FFFD and then 'A'.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Smallest code point allowed for each length. It rejects overlong forms such as C0 80, which
    // would otherwise decode to 0; surrogates and values above 0x10FFFF are refused too.
    constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

std::vector<char32_t> DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    // Each code point uses up at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        out.push_back(DecodeUtf8At(s, i));
    return out;
}

} // namespace vh
