// The palettes as players with each common colour vision deficiency see them: every pair of colours that
// must be told apart stays at least kMinDeltaE apart (CIEDE2000) after the deficiency is simulated.
//
// Simulation: Machado, Oliveira and Fernandes (2009), severity 1 (the full dichromacy), applied to linear
// sRGB. Distance: CIEDE2000 in CIELAB under D65. A difference of about 2 is just noticeable side by side;
// 20 is our floor because the markers are small, lit and half transparent in play, so a pair must read as
// different colours at a glance, not only side by side. The standard red and green tiles fall below it
// for deuteranopes, which is the fault the other palettes exist for.
#include "core/MeaningColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace vh {
namespace {

constexpr double kMinDeltaE = 20.0;

using Matrix = std::array<std::array<double, 3>, 3>;
enum class Vision { Normal, Deuteranopia, Protanopia, Tritanopia };

Matrix SimulationOf(Vision v) {
    switch (v) {
    case Vision::Protanopia:
        return {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
    case Vision::Deuteranopia:
        return {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
    case Vision::Tritanopia:
        return {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
    case Vision::Normal:
        break;
    }
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

std::string NameOf(Vision v) {
    const char* names[] = {"normal vision", "deuteranopia", "protanopia", "tritanopia"};
    return names[static_cast<int>(v)];
}

double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Lab {
    double L, a, b;
};

Lab Seen(Color colour, Vision v) {
    const double srgb[3] = {colour.r, colour.g, colour.b};
    double lin[3];
    for (int i = 0; i < 3; ++i)
        lin[i] = Linear(srgb[i]);
    const Matrix m = SimulationOf(v);
    double s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0, 1.0);
    const double X = 0.4124564 * s[0] + 0.3575761 * s[1] + 0.1804375 * s[2];
    const double Y = 0.2126729 * s[0] + 0.7151522 * s[1] + 0.0721750 * s[2];
    const double Z = 0.0193339 * s[0] + 0.1191920 * s[1] + 0.9503041 * s[2];
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(X / 0.95047), fy = f(Y / 1.0), fz = f(Z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double Radians(double degrees) {
    return degrees * 3.14159265358979323846 / 180.0;
}

// Sharma, Wu and Dalal's formulation of CIEDE2000.
double DeltaE2000(Lab p, Lab q) {
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cMean7 = std::pow((c1 + c2) / 2.0, 7.0);
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [](double b, double a) {
        double h = std::atan2(b, a) * 180.0 / 3.14159265358979323846;
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = c1p == 0.0 ? 0.0 : hue(p.b, a1), h2 = c2p == 0.0 ? 0.0 : hue(q.b, a2);
    double dh = 0.0;
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dL = q.L - p.L, dC = c2p - c1p;
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(Radians(dh / 2.0));
    const double lMean = (p.L + q.L) / 2.0, cMean = (c1p + c2p) / 2.0;
    double hMean = h1 + h2;
    if (c1p * c2p != 0.0) {
        if (std::fabs(h1 - h2) <= 180.0)
            hMean = (h1 + h2) / 2.0;
        else
            hMean = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(Radians(hMean - 30.0)) + 0.24 * std::cos(Radians(2.0 * hMean)) +
                     0.32 * std::cos(Radians(3.0 * hMean + 6.0)) - 0.20 * std::cos(Radians(4.0 * hMean - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double cMeanP7 = std::pow(cMean, 7.0);
    const double rc = 2.0 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7.0)));
    const double sl = 1.0 + 0.015 * std::pow(lMean - 50.0, 2.0) / std::sqrt(20.0 + std::pow(lMean - 50.0, 2.0));
    const double sc = 1.0 + 0.045 * cMean, sh = 1.0 + 0.015 * cMean * t;
    const double rt = -std::sin(Radians(2.0 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2.0) + std::pow(dC / sc, 2.0) + std::pow(dH / sh, 2.0) +
                     rt * (dC / sc) * (dH / sh));
}

struct Closest {
    double deltaE = 1e9;
    std::string pair;
};

// The closest pair of any group of the palette as seen with `vision`; creeps only where the palette sets
// their colours.
Closest ClosestPair(ColourPalette palette, Vision vision) {
    Closest out;
    for (std::span<const ColourRole> group : MeaningColours::Groups()) {
        if (group.front() == ColourRole::CreepGround && !MeaningColours::ReplacesCreepTints(palette))
            continue;
        for (size_t i = 0; i < group.size(); ++i) {
            for (size_t j = i + 1; j < group.size(); ++j) {
                double d = DeltaE2000(Seen(MeaningColours::Of(palette, group[i]), vision),
                                      Seen(MeaningColours::Of(palette, group[j]), vision));
                if (d < out.deltaE)
                    out = {d, std::string(MeaningColours::RoleName(group[i])) + " / " +
                                  std::string(MeaningColours::RoleName(group[j]))};
            }
        }
    }
    return out;
}

TEST(DeltaE2000, MatchesPublishedPairs) {
    // From Sharma, Wu and Dalal's table of test data.
    struct Case {
        Lab p, q;
        double deltaE;
    };
    const Case cases[] = {{{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
                          {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
                          {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                          {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373}};
    for (const Case& c : cases)
        EXPECT_NEAR(DeltaE2000(c.p, c.q), c.deltaE, 1e-4);
}

TEST(DeltaE2000, TheSimulationsLoseTheirOwnConfusions) {
    // Each dichromat's classic confusion pair ends up close; a pair no deficiency confuses stays far.
    const Color red = {1.0f, 0.0f, 0.0f, 1.0f}, green = {0.0f, 0.6f, 0.0f, 1.0f};
    const Color blue = {0.2f, 0.4f, 1.0f, 1.0f}, teal = {0.0f, 0.7f, 0.5f, 1.0f};
    EXPECT_GT(DeltaE2000(Seen(red, Vision::Normal), Seen(green, Vision::Normal)), 50.0);
    const double redGreen = DeltaE2000(Seen(red, Vision::Normal), Seen(green, Vision::Normal));
    EXPECT_LT(DeltaE2000(Seen(red, Vision::Deuteranopia), Seen(green, Vision::Deuteranopia)), redGreen / 4.0);
    EXPECT_LT(DeltaE2000(Seen(red, Vision::Protanopia), Seen(green, Vision::Protanopia)), redGreen / 3.0);
    EXPECT_GT(DeltaE2000(Seen(blue, Vision::Normal), Seen(teal, Vision::Normal)), 30.0);
    EXPECT_LT(DeltaE2000(Seen(blue, Vision::Tritanopia), Seen(teal, Vision::Tritanopia)),
              DeltaE2000(Seen(blue, Vision::Normal), Seen(teal, Vision::Normal)) / 2.0);
    const Color black = Color::black(), white = Color::white();
    for (Vision v : {Vision::Deuteranopia, Vision::Protanopia, Vision::Tritanopia})
        EXPECT_GT(DeltaE2000(Seen(black, v), Seen(white, v)), 90.0) << NameOf(v);
}

TEST(MeaningColours, EachPaletteStaysDistinctForTheVisionItIsFor) {
    struct Case {
        ColourPalette palette;
        Vision vision;
    };
    // Each palette also stays readable with normal vision, for the people watching the same screen.
    const Case cases[] = {
        {ColourPalette::Standard, Vision::Normal},           {ColourPalette::Deuteranopia, Vision::Normal},
        {ColourPalette::Deuteranopia, Vision::Deuteranopia}, {ColourPalette::Protanopia, Vision::Normal},
        {ColourPalette::Protanopia, Vision::Protanopia},     {ColourPalette::Tritanopia, Vision::Normal},
        {ColourPalette::Tritanopia, Vision::Tritanopia},
    };
    for (const Case& c : cases) {
        Closest closest = ClosestPair(c.palette, c.vision);
        EXPECT_GE(closest.deltaE, kMinDeltaE)
            << ColourPaletteName(c.palette) << " seen with " << NameOf(c.vision) << ": " << closest.pair;
    }
}

TEST(MeaningColours, TheStandardTilesAreWhatTheOtherPalettesFix) {
    // The check above would pass any palette if the measure were blind to the deficiency it simulates.
    auto tiles = [](ColourPalette palette, Vision v) {
        return DeltaE2000(Seen(MeaningColours::Of(palette, ColourRole::BuildableTile), v),
                          Seen(MeaningColours::Of(palette, ColourRole::BlockedTile), v));
    };
    EXPECT_LT(tiles(ColourPalette::Standard, Vision::Deuteranopia), kMinDeltaE);
    EXPECT_LT(tiles(ColourPalette::Standard, Vision::Deuteranopia),
              tiles(ColourPalette::Standard, Vision::Normal) / 3.0);
    EXPECT_GE(tiles(ColourPalette::Deuteranopia, Vision::Deuteranopia), kMinDeltaE);
}

} // namespace
} // namespace vh
