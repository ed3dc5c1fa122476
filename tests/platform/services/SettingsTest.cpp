// Settings: the shipped file reads, and a broken one is refused naming the file and the field.
#include "platform/services/Settings.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vh {
namespace {

// The path starts from VH_SOURCE_DIR, which the build must define, so the tests here read the
// settings file kept in the source tree and not a copy made for testing.
std::filesystem::path ShippedSettings() {
    return std::filesystem::path(VH_SOURCE_DIR) / "content" / "settings.json";
}

TEST(SettingsTest, TheShippedFileReads) {
    auto settings = LoadSettings(ShippedSettings());
    // The ASSERT ends the test on an error and prints its message, so Value() below is reached
    // only with settings that were read.
    ASSERT_FALSE(settings.IsError()) << settings.GetError().message;
    const Settings& s = settings.Value();
    EXPECT_FALSE(s.ads.interstitialAndroid.empty());
    EXPECT_FALSE(s.ads.rewardedAndroid.empty());
    EXPECT_FALSE(s.gameServices.leaderboardAndroid.empty());
    EXPECT_EQ(s.pages.store.rfind("https://", 0), 0u);
    EXPECT_GT(s.network.port, 0);
    EXPECT_EQ(s.network.timeoutMs, 2000);
    EXPECT_EQ(s.share.caption, "Share Text");
    EXPECT_EQ(s.share.message, "Vornhald");
    // Every upgrade item of the upgrade shop is on sale.
    ASSERT_EQ(s.shopItems.size(), 195u);
    // The count alone would still pass if one id were swapped for another, so a sample of ids is
    // also looked up by name.
    for (const char* id : {"GunJetRange1", "CannonDamage3", "BeamStuns5", "LaserCooldown2", "AtomDamage10"}) {
        bool found = false;
        for (const ShopItem& item : s.shopItems)
            found = found || item.id == id;
        EXPECT_TRUE(found) << id;
    }
}

TEST(SettingsTest, ABrokenFileNamesTheFileAndTheField) {
    // The shipped file is the sound starting point: since each case changes one field of it, the
    // error that comes back can be blamed on that field.
    auto shipped = nlohmann::json::parse(std::ifstream(ShippedSettings()));
    struct Case {
        const char* pointer;
        nlohmann::json value; // null removes the field
        const char* expected;
    };
    // The duplicate case writes GunJetRange1 into item 1 and counts on the shipped list having
    // that id in another item already. Port 70000 is a whole number but over 65535, so it reaches
    // the range check, while the string "443" stops at the type check.
    const Case cases[] = {
        {"/ads/inter_adid_android", nullptr, "/ads/inter_adid_android: missing"},
        {"/ads/inter_adid_android", 5, "/ads/inter_adid_android: expected a string"},
        {"/ads/reward_adid_android", "", "/ads/reward_adid_android: must not be empty"},
        {"/ads/rewardedSeconds", -1, "/ads/rewardedSeconds: must be above 0"},
        {"/network/port", "443", "/network/port: expected a whole number"},
        {"/network/port", 70000, "/network/port: must be from 1 to 65535"},
        {"/pages/store", "javascript:alert(1)", "/pages/store: only http and https"},
        {"/pages/social", "file:///etc/passwd", "/pages/social: only http and https"},
        {"/shop/items/3/price", -5, "/shop/items/3/price: must be from 0"},
        {"/shop/items/1/id", "GunJetRange1", "/shop/items/1/id: \"GunJetRange1\" is listed twice"},
        {"/shop/items/0/once", "yes", "/shop/items/0/once: expected true or false"},
        {"/shop", nullptr, "/shop: missing"},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps the damage of one case out of the next.
        nlohmann::json broken = shipped;
        // A JSON pointer names a path from the root, with numbers as array indexes. To remove a
        // field it is split: /ads/inter_adid_android gives the parent /ads and the key
        // inter_adid_android, and /shop gives the root itself as parent.
        nlohmann::json::json_pointer pointer(c.pointer);
        if (c.value.is_null())
            broken[pointer.parent_pointer()].erase(pointer.back());
        else
            broken[pointer] = c.value;
        // The changed document is turned back into text, so it passes through the same parsing as
        // a file would. The second argument is the name that the messages must start with.
        auto settings = ParseSettings(broken.dump(), "content/settings.json");
        ASSERT_TRUE(settings.IsError()) << c.pointer;
        const std::string& message = settings.GetError().message;
        EXPECT_EQ(message.rfind("content/settings.json: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

TEST(SettingsTest, NotJsonOrNoFile) {
    // The text stops inside the ads object, so it fails as JSON before there are fields to check.
    auto garbled = ParseSettings("{\"ads\": {", "content/settings.json");
    ASSERT_TRUE(garbled.IsError());
    EXPECT_NE(garbled.GetError().message.find("content/settings.json: not valid JSON"), std::string::npos);

    auto missing = LoadSettings("/nonexistent/settings.json");
    ASSERT_TRUE(missing.IsError());
    EXPECT_NE(missing.GetError().message.find("/nonexistent/settings.json"), std::string::npos);
}

} // namespace
} // namespace vh
