// The UI skin: every icon the content names is drawn by the game (no placeholder checks on screen), icons
// carry colour of their own, and panels, buttons and bars are nine-sliced so they stretch without blurring
// their rims.
#include "platform/ui/SkinSprites.h"
#include "platform/ui/SpriteLibrary.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace vh {
namespace {

// Checks the skin from two ends. The first test walks the JSON content on disk, gathers icon names
// through a recursive search into a set, and asks the sprite library for each one. The second
// starts from the skin's own name list and judges the drawn pixels. The tests share no state, and
// a name used in several files is looked up once.
void CollectIcons(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if ((it.key() == "icon" || it.key() == "iconSprite") && it->is_string() && !it->get<std::string>().empty())
                out.insert(it->get<std::string>());
            // Descends whatever the key was, so an icon key holding an object or array is searched
            // too; a plain string ends the recursion at once.
            CollectIcons(*it, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j)
            CollectIcons(v, out);
    }
}

TEST(SkinTest, EveryIconTheContentNamesIsDrawn) {
    std::set<std::string> icons;
    const std::filesystem::path root = std::filesystem::path(VH_SOURCE_DIR) / "content" / "resources";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        // With exceptions off, malformed JSON parses to a discarded value, which is neither object
        // nor array, so that file adds no names.
        CollectIcons(nlohmann::json::parse(in, nullptr, false), icons);
    }
    // Without this, a wrong root or renamed keys would leave the loop below with nothing to check
    // and the test would pass.
    ASSERT_FALSE(icons.empty());
    for (const std::string& name : icons) {
        EXPECT_TRUE(SpriteLibrary::IsKnown(name)) << name;
        EXPECT_FALSE(SpriteLibrary::Default().Get(name).placeholder) << name;
    }
    for (const char* family : {"Cannon", "Quake", "Beacon", "Mint", "Mine", "Barricade"})
        EXPECT_TRUE(icons.contains(std::string("Towers/") + family)) << family << " has no icon in its prefab";
}

TEST(SkinTest, IconsAreColouredAndFramesAreNineSliced) {
    for (const std::string& name : UiSkin::Names()) {
        SCOPED_TRACE(name);
        SpriteImage img;
        ASSERT_TRUE(UiSkin::Draw(name, img));
        ASSERT_EQ(img.rgba.size(), static_cast<size_t>(img.width * img.height * 4));
        int opaque = 0, tinted = 0;
        for (size_t i = 0; i < img.rgba.size(); i += 4) {
            if (img.rgba[i + 3] < 128)
                continue;
            ++opaque;
            // Distance between strongest and weakest channel: (200, 150, 120) gives 80 and counts
            // as tinted, while any pure grey gives 0.
            int spread = std::max({img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]}) -
                         std::min({img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]});
            tinted += spread > 40 ? 1 : 0;
        }
        // A 64 by 64 sprite has 4096 pixels, so more than 512 must be at least half opaque.
        EXPECT_GT(opaque, img.width * img.height / 8) << "mostly empty";
        const bool frame = name == "Panel" || name.starts_with("Button") || name.starts_with("Bar");
        if (frame) {
            EXPECT_GT(img.border[0], 0);
            EXPECT_GT(img.border[2], 0);
        } else {
            EXPECT_GT(tinted, opaque / 5) << "an icon in shades of grey";
        }
        // Transparent corners: sprites sit on whatever is behind them.
        EXPECT_LT(img.rgba[3], 40);
    }
    SpriteImage none;
    EXPECT_FALSE(UiSkin::Draw("Towers/Unknown", none));
}

} // namespace
} // namespace vh
