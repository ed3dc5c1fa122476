// Number texts shown to the player.
#include "platform/NumberFormat.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

TEST(NumberFormatTest, FixedDecimalsRoundHalvesAwayFromZero) {
    struct Case {
        float value;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {2.5f, "f0", "3"},       {3.5f, "f0", "4"},    {-2.5f, "f0", "-3"},     {0.5f, "f0", "1"},
        {0.25f, "f1", "0.3"},    {0.75f, "f1", "0.8"}, {1.125f, "f2", "1.13"},  {9.95f, "f1", "9.9"},
        {9.96f, "f1", "10.0"},   {99.5f, "f0", "100"}, {0.0f, "f2", "0.00"},    {-0.2f, "f0", "0"},
        {1234.0f, "f0", "1234"}, {0.1f, "f2", "0.10"}, {12.345f, "F1", "12.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.format), c.expected) << c.value << " " << c.format;
}

TEST(NumberFormatTest, FloatFastPathAndExactPathAgree) {
    // Values that are not floats, or too large for the fast path, go through the exact decimal expansion.
    EXPECT_EQ(FormatFixed(2.675, 2), "2.67") << "2.675 as a double lies just below the half";
    EXPECT_EQ(FormatFixed(2.5, 0), "3");
    EXPECT_EQ(FormatFixed(1e20f, 0), "100000002004087734272");
    EXPECT_EQ(FormatFixed(-0.25f, 1), "-0.3");
    EXPECT_EQ(FormatFixed(0.05f, 1), "0.1");
    EXPECT_EQ(FormatFixed(0.004f, 2), "0.00");
    EXPECT_EQ(FormatFixed(123456.5f, 0), "123457");
    for (float v : {0.0f, 0.015f, 1.005f, 7.25f, 99.95f, 1234.5678f, -3.14159f}) {
        for (int d = 0; d <= 3; ++d) {
            // The same value as a double that is not exactly a float takes the exact path.
            double nudged = static_cast<double>(v) + (v >= 0 ? 1e-12 : -1e-12);
            EXPECT_EQ(FormatFixed(v, d), FormatFixed(nudged, d)) << v << " f" << d;
        }
    }
}

TEST(NumberFormatTest, DefaultFormatIsShortestThatReadsBack) {
    struct Case {
        float value;
        const char* expected;
    };
    const Case cases[] = {{0.3f, "0.3"},   {30.0f, "30"}, {0.1f + 0.2f, "0.3"},        {-1.5f, "-1.5"},
                          {0.0f, "0"},     {-0.0f, "0"},  {1.0f / 3.0f, "0.33333334"}, {100000.0f, "100000"},
                          {1e20f, "1E+20"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value, ""), c.expected) << c.value;
    EXPECT_EQ(FormatNumber(2.5f, "bogus"), "2.5") << "an unknown format falls back to the default";
}

} // namespace
} // namespace vh
