// UI font metrics and glyphs, with the system font and with the fallback.
#include "platform/ui/Font.h"

#include "platform/Log.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Checks text measurement, glyph bitmaps and UTF-8 decoding through relations that hold for a real
// font, and through exact numbers only where no font file is involved. Measure returns the widest
// line and the total height of the lines, and Text builds its preferred size from the same result.
// A default-constructed Font has no file loaded but still measures and draws.
TEST(Font, SystemFontMeasuresLinesAndRasterizesGlyphs) {
    Font& font = Font::Default();
    // The checks below depend on real glyph shapes, so they are skipped where the font is missing.
    if (!font.IsLoaded())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    float line = font.LineHeight(20);
    EXPECT_GT(line, 20.0f);
    EXPECT_LT(line, 30.0f);
    Vector2 one = font.Measure("Wave", 20);
    // The width comes from the longer second line and the height from the two lines together.
    Vector2 two = font.Measure("Wave\nWave wave", 20);
    EXPECT_GT(one.x, 0.0f);
    EXPECT_FLOAT_EQ(one.y, line);
    EXPECT_FLOAT_EQ(two.y, 2 * line);
    EXPECT_GT(two.x, one.x);
    // Twice the size gives twice the width; the tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(font.Measure("Wave", 40).x, 2 * one.x, 1.0f);
    EXPECT_LT(font.Measure("iiii", 20).x, font.Measure("WWWW", 20).x);

    GlyphBitmap g = font.RasterizeGlyph(U'A', 32);
    ASSERT_GT(g.width, 0);
    ASSERT_GT(g.height, 0);
    EXPECT_EQ(g.pixels.size(), static_cast<size_t>(g.width * g.height));
    EXPECT_GT(g.bearingY, 0);
    EXPECT_GT(g.advance, 0.0f);
    int covered = 0;
    // Counts pixels that are more than half covered. Over a tenth of the bitmap must be, which an
    // empty or very faint glyph would fail.
    for (uint8_t p : g.pixels)
        covered += p > 128 ? 1 : 0;
    EXPECT_GT(covered, g.width * g.height / 10);
    GlyphBitmap space = font.RasterizeGlyph(U' ', 32);
    // A space has nothing to draw but must still move the pen, so callers have to accept an empty
    // bitmap with a positive advance.
    EXPECT_TRUE(space.pixels.empty());
    EXPECT_GT(space.advance, 0.0f);
}

TEST(Font, MissingOrBrokenFilesAreRefusedWithTheirName) {
    auto missing = Font::LoadFile("/nonexistent/NoSuchFont.ttf");
    ASSERT_TRUE(missing.IsError());
    EXPECT_NE(missing.GetError().message.find("NoSuchFont.ttf"), std::string::npos);
    // The name passed with the bytes is there for the error message, as memory has no path to
    // report.
    auto garbage = Font::FromMemory(std::vector<uint8_t>(64, 0xAB), "garbage.ttf");
    ASSERT_TRUE(garbage.IsError());
    EXPECT_NE(garbage.GetError().message.find("garbage.ttf"), std::string::npos);
    // Three bytes are shorter than a font file's header, so this must be refused without reading
    // beyond them.
    auto tiny = Font::FromMemory({1, 2, 3}, "tiny.ttf");
    EXPECT_TRUE(tiny.IsError());
}

TEST(Font, FallbackMetricIsDeterministic) {
    Font fallback;
    ASSERT_FALSE(fallback.IsLoaded());
    // Three characters at size 10 make 18, or 6 each, the same on every machine.
    EXPECT_FLOAT_EQ(fallback.Measure("abc", 10).x, 18.0f);
    EXPECT_FLOAT_EQ(fallback.Measure("abc\nde", 10).y, 2 * fallback.LineHeight(10));
    GlyphBitmap g = fallback.RasterizeGlyph(U'x', 20);
    EXPECT_GT(g.width, 0);
    EXPECT_EQ(g.pixels.size(), static_cast<size_t>(g.width * g.height));
    // Empty text has no height either; it does not count as one blank line.
    EXPECT_EQ(fallback.Measure("", 10), Vector2());
}

TEST(Font, Utf8DecodingReplacesMalformedBytes) {
    // The valid rows take one to four bytes per character. A lone lead byte C3 gives one U+FFFD.
    // C0 cannot begin a valid sequence, so C0 and AF are replaced one by one, giving two. After
    // FF, decoding resumes at the b. That literal is split because \xFFb would be read as a single
    // hex escape.
    const struct {
        std::string_view in;
        std::u32string out;
    } cases[] = {
        {"ab", U"ab"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xC3", U"\uFFFD"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},
        {"a\xFF"
         "b",
         U"a\uFFFDb"},
    };
    for (const auto& c : cases) {
        std::vector<char32_t> got = DecodeUtf8(c.in);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.out);
    }
}

TEST(Text, PreferredSizeFollowsTheStringAndSize) {
    Text text;
    text.fontSize = 16;
    text.text = "Next Wave";
    Vector2 m = Font::Default().Measure("Next Wave", 16);
    EXPECT_FLOAT_EQ(text.preferredWidth(), m.x);
    EXPECT_FLOAT_EQ(text.preferredHeight(), m.y);
    text.text = "Next Wave\nNow";
    // Only the string was changed, so the preferred height has to follow the current text without
    // a layout pass.
    EXPECT_FLOAT_EQ(text.preferredHeight(), 2 * Font::Default().LineHeight(16));
}

} // namespace
} // namespace vh
