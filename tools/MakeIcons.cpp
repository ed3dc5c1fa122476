// Draws the game's icon at the sizes desktops ask for: a watchtower with a glowing crystal on a dusk sky,
// the road winding past its foot. Shapes are distance functions, so every size is drawn sharp rather than
// scaled from one bitmap.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Command-line sizes go through main one at a time: Draw renders the pixels and the result is
// written as a PNG. Draw averages a grid of samples per pixel, taking the colour from Shade and
// the rounded outline from Box. Shade paints its layers back to front with Over, so the order of
// its statements decides what hides what. Shapes live in a unit square and their distances are
// negative inside; the pixel width turns these into edge coverage. Colours are floats whose
// channels are not multiplied by alpha.
struct Rgba {
    float r, g, b, a;
};

// Straight interpolation on all four channels: t = 0 gives a and 1 gives b. It does not clamp t,
// so callers do.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Paints src over dst with coverage `alpha`.
Rgba Over(Rgba dst, Rgba src, float alpha) {
    float a = src.a * alpha;
    float outA = a + dst.a * (1.0f - a);
    // Both layers are fully transparent here, and the division below would be by zero.
    if (outA <= 0.0f)
        return {0, 0, 0, 0};
    // Channels are weighted by alpha and then divided by the total. Over an opaque dst, an opaque
    // src at alpha 0.25 gives a quarter of src and three quarters of dst.
    auto ch = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
    return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), outA};
}

// Signed distance to a rounded rectangle with half sizes hw and hh: the box is shrunk by the
// radius, measured, and grown back. For the icon's frame (half size 0.47, radius 0.16) the centre
// gives -0.31 - 0.16 = -0.47, while the square corner at (0.97, 0.97) gives 0.226 - 0.16 = 0.066,
// outside. The radius must not exceed either half size.
float Box(float x, float y, float cx, float cy, float hw, float hh, float radius) {
    float qx = std::abs(x - cx) - hw + radius;
    float qy = std::abs(y - cy) - hh + radius;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A trapezoid wider at the bottom: the tower's body.
float Trapezoid(float x, float y, float cx, float top, float bottom, float halfTop, float halfBottom) {
    if (y < top || y > bottom)
        return std::min(std::abs(y - top), std::abs(y - bottom)) + 0.001f;
    // The half width grows with depth: for the tower at y = 0.62, t is 0.5 and half is 0.14. The
    // distance is measured horizontally, not square to the slanted side, which is close enough for
    // sides this steep.
    float t = (y - top) / (bottom - top);
    float half = halfTop + (halfBottom - halfTop) * t;
    return std::abs(x - cx) - half;
}

// Colour of the icon at (x, y) in [0, 1]^2, y down, before coverage of the rounded square.
Rgba Shade(float x, float y, float px) {
    const Rgba skyTop{0.10f, 0.16f, 0.32f, 1}, skyLow{0.93f, 0.55f, 0.30f, 1};
    // The sky is plain skyTop down to y = 0.1, an even mix at 0.475 and plain skyLow from 0.85.
    Rgba c = Mix(skyTop, skyLow, std::clamp((y - 0.1f) / 0.75f, 0.0f, 1.0f));
    // Turns a distance into coverage across one pixel: half a pixel inside gives 1, the edge
    // itself 0.5, half a pixel outside 0. Edges therefore stay one pixel wide at every size.
    auto cover = [&](float d) { return std::clamp(0.5f - d / px, 0.0f, 1.0f); };
    // Hills and the road.
    float hill = y - (0.78f + 0.05f * std::sin(x * 6.0f + 0.6f));
    // y grows downwards, so hill is positive below the skyline and has to be negated to count as
    // inside.
    c = Over(c, {0.20f, 0.36f, 0.24f, 1}, cover(-hill));
    float roadCentre = 0.86f + 0.06f * std::sin(x * 7.0f - 1.2f);
    // The road's centre swings between 0.80 and 0.92 while the skyline lies between 0.73 and 0.83,
    // so the last factor keeps the road from being painted on the sky.
    c = Over(c, {0.82f, 0.70f, 0.48f, 1}, cover(std::abs(y - roadCentre) - 0.028f) * (hill > 0 ? 1.0f : 0.0f));
    // Crystal glow behind the tower's top.
    float glow = std::max(0.0f, 1.0f - std::hypot(x - 0.5f, y - 0.2f) / 0.3f);
    // Squaring makes the glow fade softly: 0.55 at the crystal's centre, about 0.14 at a distance
    // of 0.15 and nothing from 0.3 on.
    c = Over(c, {1.0f, 0.85f, 0.45f, 1}, glow * glow * 0.55f);
    // The tower: body, a band, battlements, the crystal.
    const Rgba stone{0.30f, 0.29f, 0.36f, 1}, stoneLit{0.52f, 0.50f, 0.58f, 1};
    float body = Trapezoid(x, y, 0.5f, 0.40f, 0.84f, 0.11f, 0.17f);
    Rgba bodyColour = x < 0.5f ? stoneLit : stone;
    c = Over(c, bodyColour, cover(body));
    float band = Box(x, y, 0.5f, 0.40f, 0.17f, 0.035f, 0.01f);
    c = Over(c, stoneLit, cover(band));
    for (int i = 0; i < 3; ++i) {
        // Centres at 0.39, 0.50 and 0.61 with a half width of 0.035 leave gaps of 0.04. The blocks
        // reach down to 0.37, just past the band's top at 0.365, so no sky shows between them.
        float bx = 0.39f + 0.11f * static_cast<float>(i);
        c = Over(c, i == 0 ? stoneLit : stone, cover(Box(x, y, bx, 0.335f, 0.035f, 0.035f, 0.006f)));
    }
    float door = Box(x, y, 0.5f, 0.78f, 0.04f, 0.06f, 0.03f);
    c = Over(c, {0.12f, 0.10f, 0.14f, 1}, cover(door));
    float window = Box(x, y, 0.5f, 0.55f, 0.022f, 0.04f, 0.02f);
    c = Over(c, {1.0f, 0.78f, 0.35f, 1}, cover(window));
    // Crystal: a diamond above the battlements.
    float diamond = (std::abs(x - 0.5f) / 0.075f + std::abs(y - 0.2f) / 0.105f - 1.0f) * 0.06f;
    // The factor 0.06 above brings the diamond's value close to a true distance, which cover
    // expects. The colour runs from pale at x = 0.45 to orange at 0.575, the right tip.
    c = Over(c,
             Mix(Rgba{1.0f, 0.93f, 0.6f, 1}, Rgba{0.98f, 0.55f, 0.18f, 1}, std::clamp((x - 0.45f) * 8.0f, 0.0f, 1.0f)),
             cover(diamond));
    return c;
}

std::vector<unsigned char> Draw(int size) {
    // The cast comes first so that the whole product is computed as size_t.
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
    // Small icons get 36 samples per pixel instead of 16, as their details are only a pixel or so
    // wide.
    const int ss = size <= 32 ? 6 : 4;
    const float px = 1.0f / static_cast<float>(size);
    for (int py = 0; py < size; ++py) {
        for (int pxl = 0; pxl < size; ++pxl) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    // Samples sit at the centres of the sub-cells: with ss = 4 at 0.125, 0.375,
                    // 0.625 and 0.875 of a pixel.
                    float x = (static_cast<float>(pxl) + (static_cast<float>(sx) + 0.5f) / ss) * px;
                    float y = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / ss) * px;
                    float frame = Box(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.16f);
                    // A hard yes or no per sample; the averaging over the grid is what smooths the
                    // outline.
                    float inside = frame < 0.0f ? 1.0f : 0.0f;
                    Rgba c = Shade(x, y, px);
                    sum.r += c.r * inside;
                    sum.g += c.g * inside;
                    sum.b += c.b * inside;
                    sum.a += inside;
                }
            }
            size_t i = (static_cast<size_t>(py) * size + pxl) * 4;
            float n = static_cast<float>(ss * ss);
            auto byte = [](float v) {
                return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            float a = sum.a / n;
            // Colour is divided by the samples inside, not by all of them, so edge pixels do not
            // darken. With 4 of 16 inside, alpha becomes 64 and the colour keeps its full
            // strength. A pixel with none inside is written as zeros.
            rgba[i + 0] = byte(a > 0 ? sum.r / sum.a : 0);
            rgba[i + 1] = byte(a > 0 ? sum.g / sum.a : 0);
            rgba[i + 2] = byte(a > 0 ? sum.b / sum.a : 0);
            rgba[i + 3] = byte(a);
        }
    }
    return rgba;
}

} // namespace

// make-icons OUTDIR NAME SIZE...: writes OUTDIR/<size>x<size>/apps/NAME.png for each size.
int main(int argc, char** argv) {
    // argc includes the program's name, so 4 means at least one size. Bad arguments exit with 2,
    // file errors with 1.
    if (argc < 4) {
        std::fprintf(stderr, "usage: make-icons OUTDIR NAME SIZE...\n");
        return 2;
    }
    std::string out = argv[1];
    std::string name = argv[2];
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        // Trailing text such as "64px" fails the first test; an empty argument parses as 0 and
        // fails the range. The range also lets the value fit an int. Sizes are checked as they
        // come up, so icons for earlier ones are already written when a later one is refused.
        if (*end != '\0' || size < 8 || size > 1024) {
            std::fprintf(stderr, "make-icons: invalid size '%s' (8 to 1024)\n", argv[i]);
            return 2;
        }
        std::string dir = out + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // The error code is tested rather than the return value, which is also false when the
        // directory already exists.
        if (ec) {
            std::fprintf(stderr, "make-icons: cannot create %s\n", dir.c_str());
            return 1;
        }
        int s = static_cast<int>(size);
        std::vector<unsigned char> rgba = Draw(s);
        std::string path = dir + "/" + name + ".png";
        // Rows are packed without padding, hence a stride of s * 4 bytes. A zero result means the
        // write failed, and the remaining sizes are not attempted.
        if (!stbi_write_png(path.c_str(), s, s, 4, rgba.data(), s * 4)) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
