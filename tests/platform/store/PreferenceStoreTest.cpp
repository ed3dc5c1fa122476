// Engine preferences: ints, floats and strings with caller defaults, and deletion.
#include "StoreTestSupport.h"

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

// Writes typed preferences to a database in a scratch folder and reads them back, after a reopen
// in the first test. A getter falls back to the caller's default both when the key is missing and
// when it holds another type, so a default alone does not tell whether the key exists; HasKey
// does. stores is declared after folder, so it closes before the directory goes.
class PreferenceStoreTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::unique_ptr<Stores> stores = OpenStores(folder / "prefs.db");
    PreferenceStore& prefs() { return stores->preferences(); }
};

TEST_F(PreferenceStoreTest, ValuesRoundTripAcrossReopening) {
    ASSERT_FALSE(prefs().SetInt("xtimer", 2).IsError());
    ASSERT_FALSE(prefs().SetInt("Kelvo_UnlockedPerkCount", 2).IsError());
    ASSERT_FALSE(prefs().SetInt("Kelvo_UnlockedPerk_ID_0", 7).IsError());
    ASSERT_FALSE(prefs().SetInt("Kelvo_UnlockedPerk_ID_1", -1).IsError());
    ASSERT_FALSE(prefs().SetFloat("volume", 0.25f).IsError());
    ASSERT_FALSE(prefs().SetString("player", "Ada \"the\" builder").IsError());
    stores.reset();
    stores = OpenStores(folder / "prefs.db");
    // The defaults here differ from the stored values, so a lost value would show: 3 against the
    // stored 2, and 5 against the stored -1.
    EXPECT_EQ(prefs().GetInt("xtimer", 3), 2);
    EXPECT_EQ(prefs().GetInt("Kelvo_UnlockedPerk_ID_0", -1), 7);
    EXPECT_EQ(prefs().GetInt("Kelvo_UnlockedPerk_ID_1", 5), -1);
    EXPECT_FLOAT_EQ(prefs().GetFloat("volume"), 0.25f);
    EXPECT_EQ(prefs().GetString("player"), "Ada \"the\" builder");
}

TEST_F(PreferenceStoreTest, MissingOrOtherTypedKeysGiveTheDefault) {
    ASSERT_FALSE(prefs().SetString("name", "x").IsError());
    ASSERT_FALSE(prefs().SetInt("count", 4).IsError());
    EXPECT_EQ(prefs().GetInt("missing", 3), 3);
    EXPECT_EQ(prefs().GetInt("name", -1), -1);
    // The int 4 is not converted to 4.0; a float read of an int key gives the default. The string
    // read below behaves the same way.
    EXPECT_FLOAT_EQ(prefs().GetFloat("count", 1.5f), 1.5f);
    EXPECT_EQ(prefs().GetString("count", "none"), "none");
    EXPECT_FALSE(prefs().HasKey("missing"));
    EXPECT_TRUE(prefs().HasKey("name"));
}

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAll) {
    for (const char* key : {"a", "b", "c"})
        ASSERT_FALSE(prefs().SetInt(key, 1).IsError());
    ASSERT_FALSE(prefs().DeleteKey("b").IsError());
    // The neighbours a and c must outlive the deletion of b, and only DeleteAll takes them.
    EXPECT_TRUE(prefs().HasKey("a"));
    EXPECT_FALSE(prefs().HasKey("b"));
    ASSERT_FALSE(prefs().DeleteAll().IsError());
    EXPECT_FALSE(prefs().HasKey("a"));
    EXPECT_FALSE(prefs().HasKey("c"));
}

} // namespace
} // namespace vh
