// Procedural sprites by name.
#include "platform/ui/SpriteLibrary.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Asks the sprite library for sprites by name and looks at the pixels it drew. Listed names must
// come back drawn and cached, shapes must be clear at their corners, colour names must give their
// own colour, and an unknown name must give a marked placeholder with a single warning.
uint8_t Alpha(const SpriteImage& s, int x, int y) {
    return static_cast<uint8_t>(s.PixelAt(x, y) & 0xFF);
}

TEST(SpriteLibrary, EveryNamedSpriteIsDrawnAndCached) {
    SpriteLibrary library;
    for (const std::string& name : SpriteLibrary::Names()) {
        SCOPED_TRACE(name);
        const SpriteImage& s = library.Get(name);
        EXPECT_FALSE(s.placeholder);
        ASSERT_GT(s.width, 0);
        EXPECT_EQ(s.rgba.size(), static_cast<size_t>(s.width * s.height * 4));
        int opaque = 0;
        for (size_t i = 3; i < s.rgba.size(); i += 4)
            opaque += s.rgba[i] > 0 ? 1 : 0;
        EXPECT_GT(opaque, 0);
        // The same address shows that the second request is served from the cache, not drawn
        // again.
        EXPECT_EQ(&library.Get(name), &s);
        EXPECT_TRUE(SpriteLibrary::IsKnown(name));
    }
}

TEST(SpriteLibrary, ShapesHaveTheirOutline) {
    SpriteLibrary library;
    const SpriteImage& knob = library.Get("Knob");
    EXPECT_EQ(Alpha(knob, 32, 32), 255);
    EXPECT_EQ(Alpha(knob, 0, 0), 0);
    const SpriteImage& rounded = library.Get("UISprite");
    EXPECT_EQ(Alpha(rounded, 0, 0), 0);
    EXPECT_EQ(Alpha(rounded, 32, 0), 255);
    EXPECT_EQ(rounded.border[0], 12);
}

TEST(SpriteLibrary, ColoursGlyphsAndUnknownNames) {
    SpriteLibrary library;
    // PixelAt packs red, green, blue and alpha from the high byte down; a name with six digits
    // gets the alpha FF.
    EXPECT_EQ(library.Get("#FF8000").PixelAt(1, 1), 0xFF8000FFu);
    EXPECT_EQ(library.Get("#11223344").PixelAt(0, 0), 0x11223344u);
    EXPECT_FALSE(SpriteLibrary::IsKnown("#GG0000"));
    EXPECT_FALSE(library.Get("Glyph:A").placeholder);

    LogCapture log;
    const SpriteImage& missing = library.Get("TowerIconThatDoesNotExist");
    // The second request for the same name must not log the warning again.
    library.Get("TowerIconThatDoesNotExist");
    EXPECT_TRUE(missing.placeholder);
    EXPECT_EQ(missing.PixelAt(0, 0), 0xFF00FFFFu);
    EXPECT_EQ(log.Count("UI sprite 'TowerIconThatDoesNotExist' is unknown; drawing a placeholder"), 1);
}

} // namespace
} // namespace vh
