// Every skin sprite is painted as layers of shapes, each a coverage test over the unit square (y up), laid
// over each other with supersampled edges.
#include "platform/ui/SkinSprites.h"

#include "platform/Color.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vh::UiSkin {

namespace {

constexpr int kSize = 64;
// Samples along each axis of a pixel, 16 in all, so the edge of an opaque shape has alpha steps of
// 1/16. The painting time grows with the square of this number.
constexpr int kSamples = 4;
constexpr float kPi = 3.14159265f;

using Shape = std::function<bool(float, float)>;

struct Layer {
    // A plain yes or no for one point; the soft edges come from the many points Paint tests in
    // each pixel.
    Shape inside;
    // Colour at the bottom and at the top of the square: a vertical gradient.
    Color bottom, top;
};

struct Pt {
    float x, y;
};

// Even-odd test: counts the edges crossed on the way from the point towards larger x, and an odd
// count means inside. Concave outlines work too, and the points may run either way round.
bool Poly(const std::vector<Pt>& poly, float x, float y) {
    bool in = false;
    // j trails i by one and starts at the last point, which closes the outline. With no points
    // size() - 1 wraps round, but the loop does not run and the result is false.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        // One end must be above y and the other not. A corner shared by two edges is thus not
        // counted twice, and a level edge is skipped, which keeps the division below from dividing
        // by zero.
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

bool RoundRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
    // The nearest point of the rectangle shrunk by r on every side. Along the straight edges the
    // distance to it stays within r, so only the corners are cut: in a unit square with r = 0.25,
    // (0.05, 0.05) is measured from (0.25, 0.25), and 0.08 > 0.0625 leaves it out.
    float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool Circle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Turns the point into the ellipse's own axes and divides by the radii, which leaves a unit circle
// to test. The angle is in radians, counter-clockwise with y up.
bool Ellipse(float x, float y, float cx, float cy, float rx, float ry, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    float dx = x - cx, dy = y - cy;
    float u = (dx * c + dy * s) / rx, v = (-dx * s + dy * c) / ry;
    return u * u + v * v <= 1.0f;
}

// Layers are painted in list order, so the last one ends on top. The border does not change the
// pixels; it is only stored with the image.
SpriteImage Paint(const std::vector<Layer>& layers, int border = 0) {
    SpriteImage img;
    img.width = img.height = kSize;
    img.rgba.assign(static_cast<size_t>(kSize * kSize * 4), 0);
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit in the middle of their sub-cells: the first of pixel 0 is at 0.5
                    // / 4 / 64, about 0.002, and not on the edge of the square.
                    float x = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples) / kSize;
                    // Flipped, because the first row in memory is the top of the picture while the
                    // shapes count y upwards.
                    float y = 1.0f - (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / kSize;
                    // Every sample starts transparent and goes through the whole stack by itself,
                    // so edges of different layers in one pixel are blended correctly.
                    Color c{0, 0, 0, 0};
                    for (const Layer& l : layers) {
                        if (!l.inside(x, y))
                            continue;
                        // The gradient runs over the whole square and not over the shape: a body
                        // from y = 0.2 to 0.5 shows only the blend from 20 to 50 percent.
                        Color s = Color::Lerp(l.bottom, l.top, y);
                        // "Over" with straight alpha.
                        float outA = s.a + c.a * (1 - s.a);
                        // Both the layer and what lies below can be fully transparent, and then
                        // there is no colour to divide out. Half-transparent white over opaque
                        // black gives outA = 1 and 0.5 in each channel.
                        if (outA > 0) {
                            c.r = (s.r * s.a + c.r * c.a * (1 - s.a)) / outA;
                            c.g = (s.g * s.a + c.g * c.a * (1 - s.a)) / outA;
                            c.b = (s.b * s.a + c.b * c.a * (1 - s.a)) / outA;
                        }
                        c.a = outA;
                    }
                    // Colours are summed weighted by their alpha, so transparent samples, which
                    // are black, do not darken the edges.
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            }
            const float n = kSamples * kSamples;
            size_t i = static_cast<size_t>((py * kSize + px) * 4);
            // Adding 0.5 before the cast rounds to the nearest value: 0.5 becomes 128, where plain
            // truncation would give 127.
            auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
            // Dividing by the summed alpha undoes the weighting. With 4 of 16 samples in opaque
            // red, the pixel keeps full red and gets alpha 4 / 16, stored as 64. A pixel nothing
            // covers is left at zero.
            img.rgba[i] = byte(a > 0 ? r / a : 0);
            img.rgba[i + 1] = byte(a > 0 ? g / a : 0);
            img.rgba[i + 2] = byte(a > 0 ? b / a : 0);
            img.rgba[i + 3] = byte(a / n);
        }
    }
    // One value for every entry of the border, in pixels of the 64 wide image.
    std::fill(std::begin(img.border), std::end(img.border), border);
    return img;
}

// Both ends of the gradient get the same colour, so the blend gives it at every height.
Layer Flat(Shape s, Color c) {
    return {std::move(s), c, c};
}

// A framed box: dark outline, rim, body gradient and a soft highlight along the top.
SpriteImage Frame(Color outline, Color rim, Color low, Color high, float radius, int border) {
    // Each box lies 0.04, about 2.6 pixels, inside the one before, so a strip of the lower colour
    // stays visible as outline and rim. The radii shrink along with the boxes, from 0.25 to 0.2125
    // and 0.175 for a button, which keeps the corners nested.
    return Paint(
        {Flat([=](float x, float y) { return RoundRect(x, y, 0, 0, 1, 1, radius); }, outline),
         Flat([=](float x, float y) { return RoundRect(x, y, 0.04f, 0.04f, 0.96f, 0.96f, radius * 0.85f); }, rim),
         {[=](float x, float y) { return RoundRect(x, y, 0.08f, 0.08f, 0.92f, 0.92f, radius * 0.7f); }, low, high},
         Flat([=](float x, float y) { return RoundRect(x, y, 0.12f, 0.72f, 0.88f, 0.88f, radius * 0.4f); },
              Color{1, 1, 1, 0.10f})},
        border);
}

// Shared palette. Pairs such as kSteelDark and kSteel serve as the bottom and top of a gradient,
// which makes a body look lit from above; changing one recolours every icon that uses it.
constexpr Color kSteel{0.30f, 0.45f, 0.80f, 1}, kSteelDark{0.18f, 0.27f, 0.52f, 1}, kIvory{0.92f, 0.90f, 0.82f, 1},
    kGold{0.95f, 0.75f, 0.25f, 1}, kGoldDark{0.70f, 0.48f, 0.12f, 1}, kIron{0.22f, 0.23f, 0.27f, 1},
    kStone{0.60f, 0.60f, 0.63f, 1}, kStoneDark{0.40f, 0.41f, 0.45f, 1}, kCyan{0.35f, 0.85f, 1.0f, 1},
    kGreen{0.45f, 1.0f, 0.7f, 1}, kRed{0.95f, 0.25f, 0.15f, 1}, kOrange{1.0f, 0.6f, 0.15f, 1},
    kBronze{0.78f, 0.55f, 0.28f, 1};

// The square plinth every tower icon stands on.
Layer Plinth() {
    // Its top edge at y = 0.2 is where the bodies that stand on it begin. Move it and those shapes
    // have to move too, or a gap opens.
    return {[](float x, float y) { return RoundRect(x, y, 0.16f, 0.06f, 0.84f, 0.2f, 0.03f); }, kStoneDark, kStone};
}

// The layers of one icon, the lowest first. Names are compared exactly, and an unknown one gives
// an empty list, which Draw reports as false. A new icon needs an entry in kNames as well to be
// listed by Names.
std::vector<Layer> Icon(std::string_view name) {
    // The barrel comes before the round head, so its inner end, from x = 0.46 to about 0.69, is
    // hidden under the circle.
    if (name == "Towers/Cannon")
        return {Plinth(),
                {[](float x, float y) {
                     // Narrows from 0.4 wide at the plinth to 0.28 at y = 0.5; its top disappears
                     // behind the head, which reaches down to 0.41.
                     return Poly({{0.3f, 0.2f}, {0.7f, 0.2f}, {0.64f, 0.5f}, {0.36f, 0.5f}}, x, y);
                 },
                 kSteelDark, kSteel},
                Flat([](float x, float y) { return RoundRect(x, y, 0.46f, 0.55f, 0.95f, 0.66f, 0.03f); }, kIron),
                {[](float x, float y) { return Circle(x, y, 0.5f, 0.6f, 0.19f); }, kSteelDark, kSteel},
                Flat([](float x, float y) { return std::fabs(y - 0.5f) < 0.025f && x > 0.33f && x < 0.67f; }, kIvory)};
    if (name == "Towers/Quake")
        return {Plinth(),
                {[](float x, float y) { return RoundRect(x, y, 0.22f, 0.2f, 0.78f, 0.5f, 0.04f); }, kSteelDark, kSteel},
                Flat([](float x, float y) { return RoundRect(x, y, 0.18f, 0.32f, 0.82f, 0.38f, 0.02f); }, kIvory),
                Flat(
                    [](float x, float y) {
                        // A ring made by taking a smaller ellipse out of a larger one: 0.08 thick
                        // at the sides and 0.035 at the top and bottom, which makes it look as if
                        // it lies flat.
                        return Ellipse(x, y, 0.5f, 0.6f, 0.3f, 0.07f, 0) &&
                               !Ellipse(x, y, 0.5f, 0.6f, 0.22f, 0.035f, 0);
                    },
                    kIvory),
                Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.7f, 0.09f); }, kCyan)};
    if (name == "Towers/Beacon")
        return {
            Plinth(),
            {[](float x, float y) {
                 // The mast ends at y = 0.66, just under the ring, whose lower edge is at 0.8 -
                 // 0.13 = 0.67.
                 return Poly({{0.38f, 0.2f}, {0.62f, 0.2f}, {0.53f, 0.66f}, {0.47f, 0.66f}}, x, y);
             },
             kStone, kIvory},
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.8f, 0.13f) && !Circle(x, y, 0.5f, 0.8f, 0.1f); },
                 kGold),
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.8f, 0.08f); }, kGreen)};
    if (name == "Towers/Mint")
        return {Plinth(),
                Flat(
                    [](float x, float y) {
                        // Five flat ellipses with centres from y = 0.27 to 0.67. Each is 0.12 high
                        // at steps of 0.1, so they overlap into one stack, and odd and even ones
                        // shift to opposite sides for an uneven edge.
                        for (int i = 0; i < 5; ++i)
                            if (Ellipse(x, y, 0.5f + (i % 2 ? 0.03f : -0.02f), 0.27f + 0.1f * i, 0.22f, 0.06f, 0))
                                return true;
                        return false;
                    },
                    kGoldDark),
                Flat([](float x, float y) { return Ellipse(x, y, 0.5f, 0.69f, 0.2f, 0.05f, 0); }, kGold)};
    // Has no plinth: the flat ellipses one above the other are the whole body.
    if (name == "Towers/Mine")
        return {{[](float x, float y) { return Ellipse(x, y, 0.5f, 0.36f, 0.38f, 0.14f, 0); }, kIron, kStoneDark},
                Flat([](float x, float y) { return Ellipse(x, y, 0.5f, 0.42f, 0.18f, 0.07f, 0); }, kSteelDark),
                Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.45f, 0.05f); }, kRed)};
    if (name == "Towers/Barricade")
        return {
            {[](float x, float y) { return RoundRect(x, y, 0.12f, 0.12f, 0.88f, 0.6f, 0.03f); }, kStoneDark, kStone},
            Flat(
                [](float x, float y) {
                    // Repeats every 0.2 from x = 0.12 and fills the first 0.13 of each step,
                    // giving four blocks: 0.12 to 0.25, 0.32 to 0.45, 0.52 to 0.65 and 0.72 to
                    // 0.85. The check x > 0.12 is needed because fmod of a negative number is
                    // negative and would pass as filled. The blocks start at 0.58, a little inside
                    // the wall that ends at 0.6.
                    return y >= 0.58f && y <= 0.76f && std::fmod(x - 0.12f, 0.2f) < 0.13f && x > 0.12f && x < 0.88f;
                },
                kGold),
            Flat([](float x, float y) { return std::fabs(y - 0.36f) < 0.06f && x > 0.14f && x < 0.86f; }, kSteel)};
    if (name == "Abilities/Atom")
        return {Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.48f); }, Color{0.35f, 0.12f, 0.08f, 1}),
                Flat(
                    [](float x, float y) {
                        // One elliptical ring at 0, 60 and -60 degrees. Each ring subtracts its
                        // own hole only, so where two cross, the hole of one does not cut the
                        // other.
                        for (float a : {0.0f, kPi / 3, -kPi / 3})
                            if (Ellipse(x, y, 0.5f, 0.5f, 0.38f, 0.13f, a) &&
                                !Ellipse(x, y, 0.5f, 0.5f, 0.32f, 0.08f, a))
                                return true;
                        return false;
                    },
                    kOrange),
                Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.09f); }, Color{1, 0.95f, 0.7f, 1})};
    if (name == "Abilities/Overclock")
        return {
            // The disc is the background of the icon; the ring after it, from radius 0.37 to 0.42,
            // leaves a dark margin of 0.06 outside.
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.48f); }, Color{0.08f, 0.2f, 0.35f, 1}),
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.42f) && !Circle(x, y, 0.5f, 0.5f, 0.37f); },
                 kCyan),
            Flat(
                [](float x, float y) {
                    // A zigzag of six points. The outline is concave, which the even-odd test in
                    // Poly handles without splitting it into parts.
                    return Poly(
                        {{0.58f, 0.9f}, {0.26f, 0.46f}, {0.47f, 0.46f}, {0.4f, 0.1f}, {0.74f, 0.56f}, {0.53f, 0.56f}},
                        x, y);
                },
                Color{1, 0.9f, 0.3f, 1})};
    if (name == "Perks/AtomYield")
        return {Flat([](float x, float y) { return RoundRect(x, y, 0.02f, 0.02f, 0.98f, 0.98f, 0.18f); },
                     Color{0.3f, 0.14f, 0.08f, 1}),
                Flat(
                    [](float x, float y) {
                        // The three rings of Abilities/Atom, smaller and centred on (0.44, 0.44),
                        // which leaves the upper right corner for the plus sign.
                        for (float a : {0.0f, kPi / 3, -kPi / 3})
                            if (Ellipse(x, y, 0.44f, 0.44f, 0.3f, 0.1f, a) &&
                                !Ellipse(x, y, 0.44f, 0.44f, 0.25f, 0.06f, a))
                                return true;
                        return false;
                    },
                    kOrange),
                Flat(
                    [](float x, float y) {
                        // Two bars 0.08 thick and 0.26 long crossing at (0.8, 0.8). They are
                        // joined in one test, so the plus is a single layer.
                        return (std::fabs(x - 0.8f) < 0.04f && std::fabs(y - 0.8f) < 0.13f) ||
                               (std::fabs(y - 0.8f) < 0.04f && std::fabs(x - 0.8f) < 0.13f);
                    },
                    kGreen)};
    if (name == "Perks/Capacitors")
        return {Flat([](float x, float y) { return RoundRect(x, y, 0.02f, 0.02f, 0.98f, 0.98f, 0.18f); },
                     Color{0.08f, 0.18f, 0.3f, 1}),
                {[](float x, float y) {
                     // Both columns share one layer and so the same gradient. The ivory line that
                     // follows is painted across them.
                     return RoundRect(x, y, 0.2f, 0.2f, 0.42f, 0.8f, 0.06f) ||
                            RoundRect(x, y, 0.58f, 0.2f, 0.8f, 0.8f, 0.06f);
                 },
                 kSteelDark, kCyan},
                Flat([](float x, float y) { return std::fabs(y - 0.5f) < 0.03f && x > 0.1f && x < 0.9f; }, kIvory)};
    if (name == "Perks/Rounds")
        return {Flat([](float x, float y) { return RoundRect(x, y, 0.02f, 0.02f, 0.98f, 0.98f, 0.18f); },
                     Color{0.25f, 0.2f, 0.12f, 1}),
                {[](float x, float y) {
                     // Three equal shapes at steps of 0.2, each 0.14 wide, so 0.06 stays free
                     // between them.
                     for (float cx : {0.3f, 0.5f, 0.7f}) {
                         // The ellipse is centred on the top edge of the rectangle and has the
                         // same half width: its lower half vanishes in the body and its upper half
                         // forms a tip reaching y = 0.78.
                         if (RoundRect(x, y, cx - 0.07f, 0.18f, cx + 0.07f, 0.6f, 0.02f) ||
                             Ellipse(x, y, cx, 0.6f, 0.07f, 0.18f, 0))
                             return true;
                     }
                     return false;
                 },
                 kGoldDark, kGold}};
    // The highlight is tilted by 0.6 radians, about 34 degrees, and its alpha of 0.7 lets the gold
    // show through.
    if (name == "ResourceGold")
        return {
            {[](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.46f); }, kGoldDark, kGold},
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.36f) && !Circle(x, y, 0.5f, 0.5f, 0.31f); },
                 kGoldDark),
            Flat([](float x, float y) { return Ellipse(x, y, 0.38f, 0.66f, 0.1f, 0.05f, 0.6f); },
                 Color{1, 1, 0.9f, 0.7f})};
    if (name == "ResourceCrystal")
        return {{[](float x, float y) {
                     // A kite with its widest point at y = 0.62, above the middle, so the lower
                     // part tapers longer than the upper.
                     return Poly({{0.5f, 0.96f}, {0.8f, 0.62f}, {0.5f, 0.04f}, {0.2f, 0.62f}}, x, y);
                 },
                 Color{0.15f, 0.45f, 0.8f, 1}, kCyan},
                Flat(
                    [](float x, float y) {
                        // The left half of the same kite, using three of its corners. White at
                        // alpha 0.25 lightens that side into a facet; if the kite changes, these
                        // points must follow.
                        return Poly({{0.5f, 0.96f}, {0.5f, 0.04f}, {0.2f, 0.62f}}, x, y);
                    },
                    Color{1, 1, 1, 0.25f})};
    if (name == "Towers/GunJet")
        return {
            // The two barrels come after the head and start at x = 0.58, inside its right edge at
            // 0.62, so no gap shows. They are 0.05 thick with 0.04 between them.
            Plinth(),
            {[](float x, float y) { return RoundRect(x, y, 0.32f, 0.2f, 0.68f, 0.48f, 0.04f); }, kSteelDark, kSteel},
            {[](float x, float y) { return RoundRect(x, y, 0.3f, 0.46f, 0.62f, 0.7f, 0.06f); }, kSteelDark, kSteel},
            Flat([](float x, float y) { return RoundRect(x, y, 0.58f, 0.6f, 0.94f, 0.65f, 0.02f); }, kIron),
            Flat([](float x, float y) { return RoundRect(x, y, 0.58f, 0.51f, 0.94f, 0.56f, 0.02f); }, kIron),
            Flat([](float x, float y) { return Circle(x, y, 0.95f, 0.6f, 0.04f); }, kOrange)};
    if (name == "Towers/Slow")
        return {Plinth(),
                {[](float x, float y) {
                     // The post reaches y = 0.5 and the diamond painted next starts at 0.46, so
                     // its lower tip covers the top of the post.
                     return Poly({{0.36f, 0.2f}, {0.64f, 0.2f}, {0.58f, 0.5f}, {0.42f, 0.5f}}, x, y);
                 },
                 kSteelDark, kSteel},
                {[](float x, float y) {
                     // The flat ivory ellipse after this one lies across the point where diamond
                     // and post meet.
                     return Poly({{0.5f, 0.94f}, {0.64f, 0.7f}, {0.5f, 0.46f}, {0.36f, 0.7f}}, x, y);
                 },
                 Color{0.2f, 0.55f, 0.9f, 1}, kCyan},
                Flat([](float x, float y) { return Ellipse(x, y, 0.5f, 0.52f, 0.22f, 0.05f, 0); }, kIvory)};
    if (name == "Towers/Laser")
        return {
            // The red bar starts at the centre of the head, and a disc of the same red covers its
            // inner end, so the two read as one shape.
            Plinth(),
            {[](float x, float y) { return RoundRect(x, y, 0.34f, 0.2f, 0.66f, 0.52f, 0.05f); }, kSteelDark, kSteel},
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.62f, 0.16f); }, kIvory),
            Flat([](float x, float y) { return RoundRect(x, y, 0.5f, 0.6f, 0.96f, 0.65f, 0.02f); }, kRed),
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.62f, 0.08f); }, kRed)};
    if (name == "Towers/Bomb")
        return {
            Plinth(),
            {[](float x, float y) { return RoundRect(x, y, 0.26f, 0.2f, 0.74f, 0.42f, 0.05f); }, kSteelDark, kSteel},
            {[](float x, float y) {
                 // A slanted tube. It starts at y = 0.4, a little below the top of the base at
                 // 0.42, and being painted later it overlaps that edge instead of leaving a gap.
                 return Poly({{0.36f, 0.4f}, {0.56f, 0.4f}, {0.74f, 0.76f}, {0.56f, 0.82f}}, x, y);
             },
             kIron, kStoneDark},
            Flat([](float x, float y) { return Circle(x, y, 0.8f, 0.88f, 0.08f); }, kIron),
            Flat([](float x, float y) { return Circle(x, y, 0.86f, 0.95f, 0.04f); }, kOrange)};
    if (name == "Towers/Sunray")
        return {
            Plinth(),
            {[](float x, float y) { return RoundRect(x, y, 0.26f, 0.2f, 0.74f, 0.44f, 0.05f); }, kSteelDark, kSteel},
            Flat(
                [](float x, float y) {
                    // The direction of the point seen from the centre of the disc, from -pi to pi.
                    float a = std::atan2(y - 0.66f, x - 0.5f);
                    float r = std::sqrt((x - 0.5f) * (x - 0.5f) + (y - 0.66f) * (y - 0.66f));
                    // A step of kPi / 4 gives eight rays, each 0.2 radians wide. Adding kPi + 0.2
                    // keeps the argument of fmod positive; negative angles would otherwise give
                    // negative remainders and count as filled. The disc painted next covers the
                    // rays up to 0.15, so they show from there to 0.3.
                    return r < 0.3f && std::fmod(a + kPi + 0.2f, kPi / 4) < 0.2f;
                },
                kOrange),
            {[](float x, float y) { return Circle(x, y, 0.5f, 0.66f, 0.15f); }, kGoldDark, kGold}};
    if (name == "Towers/Beam")
        return {
            // The order matters for the ring: the vertical cyan bar is painted after it and runs
            // from y = 0.6 to 0.98 across both its lower and its upper edge.
            Plinth(),
            {[](float x, float y) {
                 return Poly({{0.36f, 0.2f}, {0.64f, 0.2f}, {0.56f, 0.6f}, {0.44f, 0.6f}}, x, y);
             },
             kSteelDark, kSteel},
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.7f, 0.14f) && !Circle(x, y, 0.5f, 0.7f, 0.09f); },
                 kIvory),
            Flat([](float x, float y) { return std::fabs(x - 0.5f) < 0.035f && y > 0.6f && y < 0.98f; }, kCyan),
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.7f, 0.06f); }, kCyan)};
    if (name == "Towers/Spire")
        return {
            Plinth(),
            {[](float x, float y) {
                 // Three points make a spike. At y = 0.45 it is about 0.13 wide, so the ivory band
                 // there, 0.32 wide, sticks out on both sides.
                 return Poly({{0.4f, 0.2f}, {0.6f, 0.2f}, {0.5f, 0.92f}}, x, y);
             },
             kSteelDark, kSteel},
            Flat([](float x, float y) { return std::fabs(y - 0.45f) < 0.03f && std::fabs(x - 0.5f) < 0.16f; }, kIvory),
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.62f, 0.06f); }, kCyan)};
    if (name == "Towers/Flak")
        return {Plinth(),
                {[](float x, float y) { return RoundRect(x, y, 0.3f, 0.2f, 0.7f, 0.46f, 0.05f); }, kSteelDark, kSteel},
                Flat(
                    [](float x, float y) {
                        // Two slanted barrels in one layer, both starting at y = 0.46, the top
                        // edge of the base. The right one ends lower, at 0.88 against 0.94.
                        return Poly({{0.4f, 0.46f}, {0.48f, 0.46f}, {0.74f, 0.9f}, {0.66f, 0.94f}}, x, y) ||
                               Poly({{0.52f, 0.46f}, {0.6f, 0.46f}, {0.86f, 0.84f}, {0.78f, 0.88f}}, x, y);
                    },
                    kIron),
                Flat([](float x, float y) { return std::fabs(y - 0.33f) < 0.03f && x > 0.32f && x < 0.68f; }, kGold)};
    if (name == "Towers/Sentinel")
        return {
            Plinth(),
            {[](float x, float y) {
                 // The pillar ends at y = 0.7, inside the ring, whose lower edge spans 0.65 to
                 // 0.69. Ring and disc are painted later and cover most of its top.
                 return Poly({{0.36f, 0.2f}, {0.64f, 0.2f}, {0.55f, 0.7f}, {0.45f, 0.7f}}, x, y);
             },
             kStone, kIvory},
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.8f, 0.15f) && !Circle(x, y, 0.5f, 0.8f, 0.11f); },
                 kGold),
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.8f, 0.09f); }, kCyan)};
    if (name == "Abilities/Frost")
        return {Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.48f); }, Color{0.06f, 0.18f, 0.32f, 1}),
                Flat(
                    [](float x, float y) {
                        // Three thin ellipses through the centre at 90, 150 and 30 degrees, each
                        // making two opposite arms, so a star of six comes out.
                        for (float a : {0.0f, kPi / 3, -kPi / 3})
                            if (Ellipse(x, y, 0.5f, 0.5f, 0.38f, 0.04f, kPi / 2 + a))
                                return true;
                        return false;
                    },
                    kCyan),
                Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.1f); }, Color{0.9f, 0.97f, 1, 1})};
    if (name == "Abilities/Plague")
        return {Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.48f); }, Color{0.12f, 0.2f, 0.08f, 1}),
                Flat(
                    [](float x, float y) {
                        // Three overlapping circles joined into one outline; the smaller and
                        // lighter circle painted next lies within the second of them.
                        return Circle(x, y, 0.36f, 0.46f, 0.16f) || Circle(x, y, 0.58f, 0.56f, 0.2f) ||
                               Circle(x, y, 0.66f, 0.38f, 0.13f);
                    },
                    Color{0.55f, 0.85f, 0.25f, 1}),
                Flat([](float x, float y) { return Circle(x, y, 0.52f, 0.6f, 0.07f); }, Color{0.85f, 1, 0.5f, 1})};
    if (name == "Abilities/Repair")
        return {Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.48f); }, Color{0.1f, 0.25f, 0.16f, 1}),
                Flat(
                    [](float x, float y) {
                        // Two bars 0.2 thick and 0.6 long crossing in the middle of the disc.
                        return (std::fabs(x - 0.5f) < 0.1f && std::fabs(y - 0.5f) < 0.3f) ||
                               (std::fabs(y - 0.5f) < 0.1f && std::fabs(x - 0.5f) < 0.3f);
                    },
                    kGreen)};
    // The white strip has the same place as the cyan one but is 0.05 wide against 0.14, so cyan is
    // left on both sides as a glow around a bright core.
    if (name == "Abilities/Lance")
        return {Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.48f); }, Color{0.12f, 0.1f, 0.3f, 1}),
                Flat([](float x, float y) { return std::fabs(x - 0.5f) < 0.07f && y > 0.3f; }, kCyan),
                Flat([](float x, float y) { return Ellipse(x, y, 0.5f, 0.26f, 0.26f, 0.08f, 0); }, kOrange),
                Flat([](float x, float y) { return std::fabs(x - 0.5f) < 0.025f && y > 0.3f; }, Color{1, 1, 1, 1})};
    // Perks with an exact match above have already returned, so this prefix test sees just the
    // remaining names.
    if (name.starts_with("Perks/")) {
        // The further perks: a rounded square in the perk's colour with its sign.
        std::vector<Layer> l;
        // Has to be called first in a branch: the square covers nearly the whole sprite and would
        // hide layers pushed before it.
        auto badge = [&](Color c) {
            l.push_back(Flat([](float x, float y) { return RoundRect(x, y, 0.02f, 0.02f, 0.98f, 0.98f, 0.18f); }, c));
        };
        if (name == "Perks/Salvage") {
            badge(Color{0.28f, 0.2f, 0.08f, 1});
            l.push_back({[](float x, float y) { return Circle(x, y, 0.46f, 0.46f, 0.28f); }, kGoldDark, kGold});
            // A darker disc on the larger one leaves a ring 0.1 wide in the gold gradient.
            l.push_back(Flat([](float x, float y) { return Circle(x, y, 0.46f, 0.46f, 0.18f); }, kGoldDark));
            l.push_back(Flat(
                [](float x, float y) {
                    // The same plus at the same place as in Perks/AtomYield; changing one alone
                    // makes the two icons differ.
                    return (std::fabs(x - 0.8f) < 0.04f && std::fabs(y - 0.8f) < 0.13f) ||
                           (std::fabs(y - 0.8f) < 0.04f && std::fabs(x - 0.8f) < 0.13f);
                },
                kGreen));
        } else if (name == "Perks/QuickBuild") {
            badge(Color{0.12f, 0.2f, 0.3f, 1});
            l.push_back(
                Flat([](float x, float y) { return RoundRect(x, y, 0.2f, 0.56f, 0.62f, 0.76f, 0.04f); }, kStone));
            l.push_back(Flat(
                [](float x, float y) {
                    // The slanted bar runs from the lower right up to y = 0.58, just inside the
                    // stone block that starts at 0.56, so the two parts join.
                    return Poly({{0.4f, 0.58f}, {0.48f, 0.58f}, {0.72f, 0.16f}, {0.64f, 0.12f}}, x, y);
                },
                kBronze));
            l.push_back(Flat([](float x, float y) { return Circle(x, y, 0.78f, 0.72f, 0.1f); }, kGold));
        } else if (name == "Perks/LongBarrels") {
            badge(Color{0.08f, 0.14f, 0.34f, 1});
            l.push_back({[](float x, float y) { return RoundRect(x, y, 0.12f, 0.42f, 0.88f, 0.56f, 0.03f); },
                         kSteelDark, kSteel});
            // Painted over the bar and wider than it, 0.32 against 0.14, so it stands out above
            // and below.
            l.push_back(Flat([](float x, float y) { return Circle(x, y, 0.28f, 0.49f, 0.16f); }, kGold));
            l.push_back(Flat(
                [](float x, float y) {
                    // A triangle pointing up, clear of the bar, which ends at y = 0.56.
                    return Poly({{0.72f, 0.64f}, {0.92f, 0.64f}, {0.82f, 0.84f}}, x, y);
                },
                kGreen));
        } else if (name == "Perks/Plating") {
            badge(Color{0.18f, 0.2f, 0.24f, 1});
            l.push_back(
                {[](float x, float y) {
                     // Five points: a straight top, upright sides down to y = 0.48 and a point at
                     // the bottom.
                     return Poly({{0.2f, 0.86f}, {0.8f, 0.86f}, {0.8f, 0.48f}, {0.5f, 0.12f}, {0.2f, 0.48f}}, x, y);
                 },
                 kSteelDark, kSteel});
            // Stays between y = 0.2 and 0.82, inside the outline from 0.12 to 0.86, so a margin is
            // left at both ends.
            l.push_back(
                Flat([](float x, float y) { return std::fabs(x - 0.5f) < 0.04f && y > 0.2f && y < 0.82f; }, kIvory));
        } else if (name == "Perks/Bulwark") {
            badge(Color{0.3f, 0.1f, 0.12f, 1});
            l.push_back({[](float x, float y) {
                             // Two circles that overlap by 0.06 in the middle and a triangle
                             // pointing down make a heart. As one layer they share one gradient,
                             // without seams.
                             return Circle(x, y, 0.36f, 0.6f, 0.17f) || Circle(x, y, 0.64f, 0.6f, 0.17f) ||
                                    Poly({{0.2f, 0.54f}, {0.8f, 0.54f}, {0.5f, 0.16f}}, x, y);
                         },
                         Color{0.7f, 0.12f, 0.12f, 1}, kRed});
        } else {
            // An unknown perk gives no layers at all, so it counts as not drawable instead of
            // showing an empty badge.
            return {};
        }
        return l;
    }
    // The disc and its ring are built before the name is looked at; for an unknown icon they are
    // thrown away.
    if (name.starts_with("Icons/")) {
        // First-person weapons: a dark badge with the weapon across it.
        std::vector<Layer> l = {
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.48f); }, Color{0.1f, 0.13f, 0.2f, 1}),
            Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.5f, 0.48f) && !Circle(x, y, 0.5f, 0.5f, 0.43f); },
                 kSteel)};
        if (name == "Icons/Rifle") {
            l.push_back(
                Flat([](float x, float y) { return RoundRect(x, y, 0.14f, 0.47f, 0.88f, 0.55f, 0.02f); }, kIron));
            l.push_back(Flat(
                [](float x, float y) {
                    // Slanted at its lower edge and overlapping the long bar, so it joins the bar
                    // without a gap.
                    return Poly({{0.14f, 0.42f}, {0.34f, 0.48f}, {0.34f, 0.56f}, {0.14f, 0.52f}}, x, y);
                },
                kBronze));
            l.push_back(
                Flat([](float x, float y) { return RoundRect(x, y, 0.4f, 0.36f, 0.48f, 0.48f, 0.01f); }, kIron));
        } else if (name == "Icons/Launcher") {
            l.push_back({[](float x, float y) { return RoundRect(x, y, 0.12f, 0.42f, 0.84f, 0.62f, 0.08f); },
                         kSteelDark, kSteel});
            // Centred on the end of the tube at x = 0.84, so half of it reaches beyond the tube.
            l.push_back(Flat([](float x, float y) { return Circle(x, y, 0.84f, 0.52f, 0.09f); }, kOrange));
            l.push_back(
                Flat([](float x, float y) { return RoundRect(x, y, 0.36f, 0.3f, 0.44f, 0.44f, 0.01f); }, kIron));
        } else if (name == "Icons/Mortar") {
            l.push_back({[](float x, float y) {
                             // A tube leaning to the right. Its lower end, down to y = 0.24, is
                             // covered by the stone plate painted next, which spans 0.18 to 0.28.
                             return Poly({{0.3f, 0.3f}, {0.44f, 0.24f}, {0.74f, 0.72f}, {0.6f, 0.78f}}, x, y);
                         },
                         kIron, kSteelDark});
            l.push_back(
                Flat([](float x, float y) { return RoundRect(x, y, 0.2f, 0.18f, 0.62f, 0.28f, 0.03f); }, kStone));
            l.push_back(Flat([](float x, float y) { return Circle(x, y, 0.7f, 0.8f, 0.06f); }, kOrange));
        } else if (name == "Icons/Lance") {
            l.push_back(
                Flat([](float x, float y) { return RoundRect(x, y, 0.14f, 0.44f, 0.5f, 0.6f, 0.05f); }, kIvory));
            l.push_back(Flat([](float x, float y) { return RoundRect(x, y, 0.5f, 0.49f, 0.9f, 0.55f, 0.02f); }, kCyan));
            // Lies on the joint at x = 0.5 where the ivory body ends and the cyan bar begins, and
            // hides it.
            l.push_back(Flat([](float x, float y) { return Circle(x, y, 0.5f, 0.52f, 0.07f); }, kCyan));
        } else if (name == "Icons/Frostbite") {
            l.push_back(
                Flat([](float x, float y) { return RoundRect(x, y, 0.14f, 0.44f, 0.56f, 0.58f, 0.04f); }, kSteelDark));
            l.push_back(Flat(
                [](float x, float y) {
                    // Narrows to a tip at x = 0.9. It begins at 0.54, inside the body that ends at
                    // 0.56, so no gap shows between them.
                    return Poly({{0.54f, 0.42f}, {0.9f, 0.51f}, {0.54f, 0.6f}}, x, y);
                },
                kCyan));
            l.push_back(Flat([](float x, float y) { return RoundRect(x, y, 0.3f, 0.3f, 0.38f, 0.44f, 0.01f); }, kIron));
        } else {
            return {};
        }
        return l;
    }
    return {};
}

// Kept in step by hand with the names that Draw and Icon compare against. The first five are
// painted in Draw itself and the others come from Icon.
const char* const kNames[] = {"Panel",
                              "Button",
                              "ButtonPressed",
                              "BarFrame",
                              "BarFill",
                              "Towers/Cannon",
                              "Towers/Quake",
                              "Towers/Beacon",
                              "Towers/Mint",
                              "Towers/Mine",
                              "Towers/Barricade",
                              "Abilities/Atom",
                              "Abilities/Overclock",
                              "Perks/AtomYield",
                              "Perks/Capacitors",
                              "Perks/Rounds",
                              "ResourceGold",
                              "ResourceCrystal",
                              "Icons/Rifle",
                              "Icons/Launcher",
                              "Icons/Mortar",
                              "Icons/Lance",
                              "Icons/Frostbite",
                              "Towers/GunJet",
                              "Towers/Slow",
                              "Towers/Laser",
                              "Towers/Bomb",
                              "Towers/Sunray",
                              "Towers/Beam",
                              "Towers/Spire",
                              "Towers/Flak",
                              "Towers/Sentinel",
                              "Abilities/Frost",
                              "Abilities/Plague",
                              "Abilities/Repair",
                              "Abilities/Lance",
                              "Perks/Salvage",
                              "Perks/QuickBuild",
                              "Perks/LongBarrels",
                              "Perks/Plating",
                              "Perks/Bulwark"};

} // namespace

// Returns true with the image filled in. For an unknown name it returns false and leaves out as it
// was.
bool Draw(std::string_view name, SpriteImage& out) {
    if (name == "Panel") {
        // Big panels wear a bold rim (about four pixels of the sixty-four, kept by the nine-slice) with a
        // thin dark outline outside and a lit inner edge, so they stand off the scene behind them.
        const float r = 0.2f;
        // From the outside in: an outline 0.025 wide, about 1.6 pixels, then the rim up to 0.09,
        // then the body. The corner radius of 0.2 is 12.8 pixels and fits in the border of 16, so
        // the curve lies wholly in the corner pieces.
        out = Paint(
            {Flat([=](float x, float y) { return RoundRect(x, y, 0, 0, 1, 1, r); }, Color{0.03f, 0.04f, 0.07f, 0.96f}),
             {[=](float x, float y) { return RoundRect(x, y, 0.025f, 0.025f, 0.975f, 0.975f, r * 0.9f); },
              Color{0.36f, 0.46f, 0.66f, 0.97f}, Color{0.56f, 0.66f, 0.86f, 0.97f}},
             {[=](float x, float y) { return RoundRect(x, y, 0.09f, 0.09f, 0.91f, 0.91f, r * 0.6f); },
              Color{0.09f, 0.12f, 0.18f, 0.93f}, Color{0.15f, 0.19f, 0.28f, 0.93f}},
             Flat(
                 [=](float x, float y) {
                     // The body's own outline minus one 0.015 further in, which leaves a line
                     // about one pixel wide. If the body box changes, both of these must change
                     // with it.
                     return RoundRect(x, y, 0.09f, 0.09f, 0.91f, 0.91f, r * 0.6f) &&
                            !RoundRect(x, y, 0.105f, 0.105f, 0.895f, 0.895f, r * 0.55f);
                 },
                 Color{0.75f, 0.82f, 0.95f, 0.35f})},
            16);
        return true;
    }
    if (name == "Button" || name == "ButtonPressed") {
        bool pressed = name == "ButtonPressed";
        // Both states share shape, radius and border, so swapping the sprites moves no edge.
        // Pressed has a duller rim and a darker body that ends in kSteelDark, the colour the
        // normal one starts with.
        out = Frame(Color{0.06f, 0.08f, 0.14f, 1}, pressed ? Color{0.55f, 0.62f, 0.78f, 1} : kIvory,
                    pressed ? Color{0.14f, 0.22f, 0.45f, 1} : kSteelDark, pressed ? kSteelDark : kSteel, 0.25f, 16);
        return true;
    }
    if (name == "BarFrame") {
        // Only the middle 0.6 of the height is painted and the rest stays transparent. The radius
        // of 0.3 is half that height, so the ends are half circles, 19.2 pixels deep and within
        // the border of 20.
        out = Paint({Flat([](float x, float y) { return RoundRect(x, y, 0, 0.2f, 1, 0.8f, 0.3f); },
                          Color{0.04f, 0.05f, 0.08f, 0.9f}),
                     Flat([](float x, float y) { return RoundRect(x, y, 0.06f, 0.3f, 0.94f, 0.7f, 0.2f); },
                          Color{0.15f, 0.17f, 0.22f, 0.9f})},
                    20);
        return true;
    }
    // Fills y = 0.3 to 0.7, the same band as the inner channel of BarFrame, so the two line up
    // when drawn in the same rectangle. Within that band the gradient runs from about 0.83 to
    // 0.93.
    if (name == "BarFill") {
        // White so a bar takes its colour from the image's tint; a lighter band on top gives it volume.
        out = Paint({{[](float x, float y) { return RoundRect(x, y, 0, 0.3f, 1, 0.7f, 0.2f); },
                      Color{0.75f, 0.75f, 0.75f, 1}, Color::white()},
                     Flat([](float x, float y) { return RoundRect(x, y, 0.05f, 0.55f, 0.95f, 0.65f, 0.05f); },
                          Color{1, 1, 1, 0.5f})},
                    20);
        return true;
    }
    std::vector<Layer> layers = Icon(name);
    if (layers.empty())
        return false;
    // Icons take the default border of 0, so they have no fixed edges for slicing.
    out = Paint(layers);
    return true;
}

// Builds a new list on each call, in the order of the table. Each name in it is one that Draw
// accepts.
std::vector<std::string> Names() {
    return {std::begin(kNames), std::end(kNames)};
}

} // namespace vh::UiSkin
