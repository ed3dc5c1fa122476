// Procedural sprites: each is a coverage function over the unit square, supersampled into a white (or
// coloured) RGBA image so widgets can tint it.
#include "platform/ui/SpriteLibrary.h"

#include "platform/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/SkinSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace vh {

namespace {

// Turns a sprite name into pixels and keeps the result, so a name is drawn once and later served
// from the cache. Get looks in the cache and otherwise calls Draw, which tries the skin first,
// then the specially painted sprites, single glyphs, flat hex colours and finally the shapes from
// ShapeFor. A name that matches none of these yields a marked placeholder, which is cached like
// the rest. Names and IsKnown answer from the name lists without drawing, so those lists have to
// be kept in step with what Draw accepts.
constexpr int kSize = 64;
// Samples per pixel along each axis, so 16 per pixel and 17 possible alpha levels at an edge.
constexpr int kSamples = 4;

struct P {
    float x, y;
};

using Coverage = std::function<bool(float x, float y)>;

// Even-odd test: counts the edges crossed by a horizontal ray from the point, and an odd count
// means inside. The vertices may run in either direction and the shape may be concave. An edge
// counts only when its ends lie on different sides of y, which also skips horizontal edges and so
// keeps the division from having a zero divisor.
bool InPolygon(const std::vector<P>& poly, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    }
    return inside;
}

// Clamps the point into the rectangle shrunk by r and measures the distance to that nearest point,
// so only the corners are rounded. The radius must not exceed half of either side, because
// std::clamp needs its lower bound to be no greater than its upper one.
bool InRoundedRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
    float cx = std::clamp(x, x0 + r, x1 - r);
    float cy = std::clamp(y, y0 + r, y1 - r);
    float dx = x - cx;
    float dy = y - cy;
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && dx * dx + dy * dy <= r * r;
}

bool InCircle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

std::vector<P> StarPolygon(int points, float outer, float inner) {
    std::vector<P> poly;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at a quarter turn so the first outer vertex points straight up, then steps half
        // the angle between points: 36 degrees for a five-pointed star, alternating outer and
        // inner radius.
        float a = 3.14159265f * 0.5f + static_cast<float>(i) * 3.14159265f / static_cast<float>(points);
        float r = i % 2 == 0 ? outer : inner;
        poly.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
    }
    return poly;
}

SpriteImage Render(const Coverage& inside, uint8_t grey = 255) {
    SpriteImage img;
    img.width = kSize;
    img.height = kSize;
    img.rgba.assign(static_cast<size_t>(kSize * kSize * 4), 0);
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / kSize;
                    // Rows run top to bottom; shapes are described with y up.
                    float y = 1.0f - (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / kSize;
                    hits += inside(x, y) ? 1 : 0;
                }
            }
            size_t i = static_cast<size_t>((py * kSize + px) * 4);
            // The colour is written even where alpha is 0, so blending neighbouring pixels when
            // the sprite is scaled does not pull black into the edge. Coverage lives in alpha
            // alone: 8 hits of 16 give 8 * 255 / 16 = 127.
            img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = grey;
            img.rgba[i + 3] = static_cast<uint8_t>(hits * 255 / (kSamples * kSamples));
        }
    }
    return img;
}

// Returns an empty function for a name that has no shape, which Draw tests before rendering.
// Coordinates run from 0 to 1 with y pointing up.
Coverage ShapeFor(std::string_view name) {
    if (name == "UISprite")
        return [](float x, float y) { return InRoundedRect(x, y, 0, 0, 1, 1, 0.19f); };
    if (name == "Square")
        return [](float, float) { return true; };
    // The frame a selected button wears: the button's rounded outline only, sliced so it fits any size.
    if (name == "Outline")
        return [](float x, float y) {
            return InRoundedRect(x, y, 0, 0, 1, 1, 0.19f) && !InRoundedRect(x, y, 0.07f, 0.07f, 0.93f, 0.93f, 0.13f);
        };
    if (name == "Knob" || name == "Circle")
        return [](float x, float y) { return InCircle(x, y, 0.5f, 0.5f, 0.5f); };
    if (name == "Ring")
        return [](float x, float y) { return InCircle(x, y, 0.5f, 0.5f, 0.5f) && !InCircle(x, y, 0.5f, 0.5f, 0.36f); };
    if (name == "Coin")
        return [](float x, float y) {
            // A full disc with a thin transparent groove between radii 0.33 and 0.4, which
            // separates the rim from the face.
            return InCircle(x, y, 0.5f, 0.5f, 0.5f) &&
                   !(InCircle(x, y, 0.5f, 0.5f, 0.4f) && !InCircle(x, y, 0.5f, 0.5f, 0.33f));
        };
    if (name == "Star")
        return [poly = StarPolygon(5, 0.5f, 0.2f)](float x, float y) { return InPolygon(poly, x, y); };
    if (name == "Heart")
        return [](float x, float y) {
            return InCircle(x, y, 0.3f, 0.66f, 0.22f) || InCircle(x, y, 0.7f, 0.66f, 0.22f) ||
                   InPolygon({{0.09f, 0.6f}, {0.91f, 0.6f}, {0.5f, 0.08f}}, x, y);
        };
    if (name == "Gear")
        return [](float x, float y) {
            float dx = x - 0.5f, dy = y - 0.5f;
            float r = std::sqrt(dx * dx + dy * dy);
            // Adding pi makes the angle non-negative, as fmod would otherwise return negative
            // remainders for half the wheel. The further 0.19635 is a quarter of the 45 degree
            // step 0.785398; it centres a tooth on each axis, since angle 0 leaves a remainder of
            // 0.196, the middle of the 0 to 0.39 tooth span.
            float a = std::atan2(dy, dx);
            // Eight teeth: the outline alternates between two radii around the wheel.
            bool tooth = std::fmod(a + 3.14159265f + 0.19635f, 0.785398f) < 0.39f;
            return r <= (tooth ? 0.5f : 0.4f) && r >= 0.15f;
        };
    if (name == "Pause")
        return [](float x, float y) {
            return y > 0.15f && y < 0.85f && ((x > 0.2f && x < 0.4f) || (x > 0.6f && x < 0.8f));
        };
    if (name == "Play")
        return [](float x, float y) { return InPolygon({{0.22f, 0.12f}, {0.22f, 0.88f}, {0.85f, 0.5f}}, x, y); };
    if (name == "FastForward")
        return [](float x, float y) {
            return InPolygon({{0.08f, 0.2f}, {0.08f, 0.8f}, {0.5f, 0.5f}}, x, y) ||
                   InPolygon({{0.5f, 0.2f}, {0.5f, 0.8f}, {0.92f, 0.5f}}, x, y);
        };
    if (name == "Cross")
        return [](float x, float y) {
            // The factor 0.7071 turns the coordinate difference into the perpendicular distance
            // from a diagonal, so each bar is 0.18 wide. The circle trims the ends of the bars.
            float a = std::abs((x - 0.5f) - (y - 0.5f)) * 0.7071f;
            float b = std::abs((x - 0.5f) + (y - 0.5f)) * 0.7071f;
            return (a < 0.09f || b < 0.09f) && InCircle(x, y, 0.5f, 0.5f, 0.48f);
        };
    if (name == "Plus")
        return [](float x, float y) {
            return (std::abs(x - 0.5f) < 0.1f && y > 0.12f && y < 0.88f) ||
                   (std::abs(y - 0.5f) < 0.1f && x > 0.12f && x < 0.88f);
        };
    if (name == "Minus")
        return [](float x, float y) { return std::abs(y - 0.5f) < 0.1f && x > 0.12f && x < 0.88f; };
    if (name == "Check")
        return [](float x, float y) {
            return InPolygon(
                {{0.08f, 0.5f}, {0.22f, 0.62f}, {0.4f, 0.4f}, {0.82f, 0.86f}, {0.94f, 0.74f}, {0.4f, 0.16f}}, x, y);
        };
    if (name == "ArrowUp")
        return [](float x, float y) { return InPolygon({{0.1f, 0.2f}, {0.9f, 0.2f}, {0.5f, 0.85f}}, x, y); };
    if (name == "ArrowDown")
        return [](float x, float y) { return InPolygon({{0.1f, 0.8f}, {0.9f, 0.8f}, {0.5f, 0.15f}}, x, y); };
    if (name == "ArrowLeft")
        return [](float x, float y) { return InPolygon({{0.8f, 0.1f}, {0.8f, 0.9f}, {0.15f, 0.5f}}, x, y); };
    if (name == "ArrowRight")
        return [](float x, float y) { return InPolygon({{0.2f, 0.1f}, {0.2f, 0.9f}, {0.85f, 0.5f}}, x, y); };
    if (name == "Lightning")
        return [](float x, float y) {
            return InPolygon(
                {{0.6f, 0.98f}, {0.2f, 0.45f}, {0.48f, 0.45f}, {0.38f, 0.02f}, {0.8f, 0.58f}, {0.52f, 0.58f}}, x, y);
        };
    if (name == "Shield")
        return [](float x, float y) {
            return InPolygon({{0.12f, 0.9f}, {0.88f, 0.9f}, {0.88f, 0.5f}, {0.5f, 0.05f}, {0.12f, 0.5f}}, x, y);
        };
    if (name == "Padlock")
        return [](float x, float y) {
            // A shackle arch over a rounded body with a keyhole cut through it.
            const bool shackle = y > 0.45f && InRoundedRect(x, y, 0.24f, 0.3f, 0.76f, 0.94f, 0.26f) &&
                                 !InRoundedRect(x, y, 0.35f, 0.3f, 0.65f, 0.83f, 0.15f);
            // The body reaches up to 0.52 while the shackle is cut off at 0.45, so the two overlap
            // and no gap shows between them.
            const bool body = InRoundedRect(x, y, 0.14f, 0.06f, 0.86f, 0.52f, 0.08f);
            const bool keyhole =
                InCircle(x, y, 0.5f, 0.33f, 0.075f) || (std::abs(x - 0.5f) < 0.035f && y > 0.14f && y < 0.33f);
            return (shackle || body) && !keyhole;
        };
    return nullptr;
}

// The fixed names, listed by hand. A new shape or special case in Draw needs an entry here too, or
// IsKnown denies a name that Get can draw.
const char* const kNames[] = {"UISprite",  "Background", "Square",  "Knob",    "Circle",    "Ring",        "Coin",
                              "Star",      "Heart",      "Gear",    "Pause",   "Play",      "FastForward", "Cross",
                              "Plus",      "Minus",      "Check",   "ArrowUp", "ArrowDown", "ArrowLeft",   "ArrowRight",
                              "Lightning", "Shield",     "Outline", "Padlock", "MenuSky",   "Peak"};

// Accepts a marker followed by six or eight hex digits in either case; with six, alpha stays 255.
// The first character is not checked here, so callers test for # themselves. After a failure some
// of out may already be written and must not be used.
bool ParseHexColor(std::string_view name, uint8_t out[4]) {
    if (name.size() != 7 && name.size() != 9)
        return false;
    out[3] = 255;
    for (size_t i = 0; i + 1 < name.size(); i += 2) {
        int v = 0;
        // Each pair starts one past i to skip the marker: in #FF8000, i = 2 reads characters 3 and
        // 4, and 80 becomes 8 * 16 + 0 = 128 in out[1].
        for (size_t k = 1; k <= 2; ++k) {
            char c = name[i + k];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        out[i / 2] = static_cast<uint8_t>(v);
    }
    return true;
}

SpriteImage Draw(std::string_view name, bool& known) {
    known = true;
    // Asked first, so a skin sprite wins over a built-in one of the same name.
    if (SpriteImage skin; UiSkin::Draw(name, skin))
        return skin;
    if (name == "Background") {
        // A light panel with a darker rim.
        SpriteImage img = Render([](float x, float y) { return InRoundedRect(x, y, 0, 0, 1, 1, 0.19f); });
        for (int py = 0; py < kSize; ++py) {
            for (int px = 0; px < kSize; ++px) {
                float x = (static_cast<float>(px) + 0.5f) / kSize;
                float y = 1.0f - (static_cast<float>(py) + 0.5f) / kSize;
                // Only the colour is changed, so the smooth outer edge held in alpha survives. The
                // inset of 0.04 makes a rim of about two and a half pixels.
                if (!InRoundedRect(x, y, 0.04f, 0.04f, 0.96f, 0.96f, 0.15f)) {
                    size_t i = static_cast<size_t>((py * kSize + px) * 4);
                    img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 150;
                }
            }
        }
        // The corner radius of 0.19 spans about 12 of the 64 pixels, so a 12-pixel border keeps
        // the corners out of the stretched part. Changing kSize or the radius means changing this
        // too.
        std::fill(std::begin(img.border), std::end(img.border), 12);
        return img;
    }
    if (name == "MenuSky") {
        // The menus' sky: a deep zenith fading to a warm haze at the horizon, in full colour (drawn untinted).
        SpriteImage img;
        img.width = 4;
        img.height = kSize;
        for (int py = 0; py < kSize; ++py) {
            // Dividing by kSize - 1 lets the last row reach t = 1, so the colour runs from 15, 23,
            // 46 at the top to 92, 87, 102 at the bottom. Rows are uniform, so four columns are
            // enough.
            const float t = static_cast<float>(py) / (kSize - 1);
            const uint8_t px[4] = {static_cast<uint8_t>(15 + t * 77), static_cast<uint8_t>(23 + t * 64),
                                   static_cast<uint8_t>(46 + t * 56), 255};
            for (int x = 0; x < img.width; ++x)
                img.rgba.insert(img.rgba.end(), px, px + 4);
        }
        return img;
    }
    if (name == "Peak") {
        // A faceted hill for the menus' backdrop: a lit face left of the ridge line and a shaded one right of
        // it, so a tint gives each range its colour and the facets still read. Drawn large: it is stretched.
        constexpr int size = 256;
        SpriteImage img;
        img.width = img.height = size;
        img.rgba.assign(static_cast<size_t>(size * size * 4), 0);
        const std::vector<P> lit = {{0, 0}, {0.42f, 1}, {0.42f, 0}}, shade = {{0.42f, 0}, {0.42f, 1}, {1, 0}};
        for (int py = 0; py < size; ++py) {
            for (int px = 0; px < size; ++px) {
                int litHits = 0, shadeHits = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / size;
                        const float y =
                            1.0f - (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / size;
                        // A sample counts for the shaded face only when the lit one has not
                        // claimed it, so hits cannot exceed 16 along the shared ridge and alpha
                        // cannot overflow.
                        const bool inLit = InPolygon(lit, x, y);
                        litHits += inLit ? 1 : 0;
                        shadeHits += !inLit && InPolygon(shade, x, y) ? 1 : 0;
                    }
                }
                const int hits = litHits + shadeHits;
                const size_t i = static_cast<size_t>((py * size + px) * 4);
                // Averages over the samples that hit, not all 16, so the outer edge fades through
                // alpha without darkening. On the ridge, 8 lit and 8 shaded samples give (2040 +
                // 1400) / 16 = 215.
                const uint8_t grey = static_cast<uint8_t>(hits ? (litHits * 255 + shadeHits * 175) / hits : 0);
                img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = grey;
                img.rgba[i + 3] = static_cast<uint8_t>(hits * 255 / (kSamples * kSamples));
            }
        }
        return img;
    }
    if (name.starts_with("Glyph:")) {
        std::vector<char32_t> cps = DecodeUtf8(name.substr(6));
        // An empty or longer text falls through to the placeholder at the end.
        if (cps.size() == 1) {
            GlyphBitmap g = Font::Default().RasterizeGlyph(cps[0], kSize * 3 / 4);
            SpriteImage img;
            img.width = img.height = kSize;
            img.rgba.assign(static_cast<size_t>(kSize * kSize * 4), 0);
            // Centres the bitmap itself, ignoring the baseline: a glyph 30 wide starts at column
            // 17. One larger than the image gives a negative offset, and the bounds test in the
            // loop then crops it.
            int ox = (kSize - g.width) / 2;
            int oy = (kSize - g.height) / 2;
            for (int y = 0; y < g.height; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    int tx = ox + x, ty = oy + y;
                    if (tx < 0 || ty < 0 || tx >= kSize || ty >= kSize)
                        continue;
                    size_t i = static_cast<size_t>((ty * kSize + tx) * 4);
                    img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
                    img.rgba[i + 3] = g.pixels[static_cast<size_t>(y * g.width + x)];
                }
            }
            return img;
        }
    }
    uint8_t rgba[4];
    // A malformed colour fails here and also ends as the placeholder, since no shape name begins
    // with #.
    if (name.starts_with("#") && ParseHexColor(name, rgba)) {
        SpriteImage img;
        img.width = img.height = 4;
        for (int i = 0; i < 16; ++i)
            img.rgba.insert(img.rgba.end(), rgba, rgba + 4);
        return img;
    }
    if (Coverage shape = ShapeFor(name)) {
        SpriteImage img = Render(shape);
        if (name == "UISprite" || name == "Outline")
            std::fill(std::begin(img.border), std::end(img.border), 12);
        return img;
    }
    known = false;
    // Magenta and black checks: impossible to mistake for intended art.
    SpriteImage img;
    img.width = img.height = 16;
    img.placeholder = true;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
            uint8_t px[4] = {static_cast<uint8_t>(magenta ? 255 : 0), 0, static_cast<uint8_t>(magenta ? 255 : 0), 255};
            img.rgba.insert(img.rgba.end(), px, px + 4);
        }
    }
    return img;
}

} // namespace

// Packs red into the highest byte and alpha into the lowest, with row 0 at the top. Outside the
// image it returns 0, which is the same as a fully transparent black pixel. The bytes are widened
// before shifting, so red cannot run into the sign bit of an int.
uint32_t SpriteImage::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    size_t i = static_cast<size_t>((y * width + x) * 4);
    return (uint32_t{rgba[i]} << 24) | (uint32_t{rgba[i + 1]} << 16) | (uint32_t{rgba[i + 2]} << 8) | rgba[i + 3];
}

SpriteLibrary& SpriteLibrary::Default() {
    static SpriteLibrary library;
    return library;
}

// Lists the fixed names first, then the skin's. Glyph and hex names are open-ended and therefore
// do not appear, though IsKnown accepts them.
std::vector<std::string> SpriteLibrary::Names() {
    std::vector<std::string> names{std::begin(kNames), std::end(kNames)};
    for (std::string& n : UiSkin::Names())
        names.push_back(std::move(n));
    return names;
}

bool SpriteLibrary::IsKnown(std::string_view name) {
    if (std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames))
        return true;
    if (auto skin = UiSkin::Names(); std::find(skin.begin(), skin.end(), name) != skin.end())
        return true;
    uint8_t rgba[4];
    if (name.starts_with("#"))
        return ParseHexColor(name, rgba);
    // The same test as in Draw: exactly one code point must follow the prefix.
    return name.starts_with("Glyph:") && DecodeUtf8(name.substr(6)).size() == 1;
}

const SpriteImage& SpriteLibrary::Get(std::string_view name) {
    if (auto it = cache_.find(name); it != cache_.end())
        return it->second;
    bool known = true;
    SpriteImage img = Draw(name, known);
    // The placeholder is stored below as well, so an unknown name is logged on its first request
    // and then served from the cache.
    if (!known)
        Log::Warning("UI sprite '" + std::string(name) + "' is unknown; drawing a placeholder");
    return cache_.emplace(std::string(name), std::move(img)).first->second;
}

} // namespace vh
