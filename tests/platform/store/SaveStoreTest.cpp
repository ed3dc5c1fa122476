// Save store: typed round trips, missing keys, and the int/bool reading of one key by two readers.
#include "StoreTestSupport.h"

#include <climits>
#include <variant>

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

// Saves ints, bools and times under string keys and loads them back through typed readers that
// return either a value or an error. Ints and bools can be read as each other, while times stay
// apart from both. Saving to a used key replaces the type along with the value. Tests assert that
// a load succeeded before taking its value where a failure would otherwise be hard to read, and
// save() follows stores, so it still works after a reopen.
class SaveStoreTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::unique_ptr<Stores> stores = OpenStores(folder / "save.db");
    SaveStore& save() { return stores->saveStore(); }
};

using Value = std::variant<int, bool, DateTime>;

// The cast is needed because the clock's tick may be coarser than a nanosecond, and that
// conversion is not implicit. With microsecond ticks the fraction becomes .123456; the test
// compares the time after this cut.
DateTime FixedTime() {
    // 2024-03-05 06:07:08.123456789 UTC.
    return DateTime(std::chrono::duration_cast<DateTime::duration>(std::chrono::nanoseconds(1709618828123456789LL)));
}

TEST_F(SaveStoreTest, EveryTypeRoundTripsAndSurvivesReopening) {
    // Covers values that are easily lost: zero and false, which could pass for absent, both ends
    // of int, and a time before the epoch, whose count is negative.
    const std::pair<const char*, Value> cases[] = {
        {"zero", 0},
        {"negative", -17},
        {"max", INT_MAX},
        {"min", INT_MIN},
        {"yes", true},
        {"no", false},
        {"fixed", FixedTime()},
        {"epoch", DateTime{}},
        {"before epoch", DateTime(std::chrono::hours(-24 * 365))},
    };
    // The visitor gets the value in its own type, which selects the Save overload. The key is
    // copied into k because a C++17 lambda cannot capture a structured binding.
    for (const auto& [key, value] : cases)
        std::visit([&, k = key](auto v) { ASSERT_FALSE(save().Save(v, k).IsError()) << k; }, value);

    // The first pass reads through the store that did the writing, the second through one reopened
    // from the file.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [key, value] : cases) {
            EXPECT_TRUE(save().Exists(key)) << key;
            std::visit(
                [&, k = key](auto expected) {
                    auto loaded = save().Load<decltype(expected)>(k);
                    // ASSERT leaves only the lambda, so a failed load skips its own value check
                    // while the remaining keys are still tried.
                    ASSERT_FALSE(loaded.IsError()) << k << ": " << loaded.GetError().message;
                    EXPECT_TRUE(loaded.Value() == expected) << k;
                },
                value);
        }
        stores.reset();
        stores = OpenStores(folder / "save.db");
    }
}

TEST_F(SaveStoreTest, LoadingAMissingKeyIsAnErrorNamingTheKey) {
    EXPECT_FALSE(save().Exists("Audio"));
    // A missing key is an error for each reader. It does not come back as 0, false or the epoch.
    auto asInt = save().LoadInt("Audio");
    auto asBool = save().LoadBool("Audio");
    auto asTime = save().LoadDateTime("Audio");
    ASSERT_TRUE(asInt.IsError());
    ASSERT_TRUE(asBool.IsError());
    ASSERT_TRUE(asTime.IsError());
    // The search includes the quotation marks, so the message must quote the key.
    EXPECT_NE(asInt.GetError().message.find("\"Audio\""), std::string::npos) << asInt.GetError().message;
}

TEST_F(SaveStoreTest, IntAndBoolReadersOfOneKeyAgree) {
    struct Case {
        Value written;
        int asInt;
        bool asBool;
    };
    // A bool reads as 0 or 1, and a non-zero int such as 5 or -1 reads as true. The int reader
    // still returns the original 5 or -1.
    const Case cases[] = {
        {0, 0, false}, {1, 1, true}, {false, 0, false}, {true, 1, true}, {5, 5, true}, {-1, -1, true},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same key, so ints and bools also replace one another along the
        // way.
        std::visit([&](auto v) { ASSERT_FALSE(save().Save(v, "Rate").IsError()); }, c.written);
        auto asInt = save().LoadInt("Rate");
        auto asBool = save().LoadBool("Rate");
        ASSERT_FALSE(asInt.IsError());
        ASSERT_FALSE(asBool.IsError());
        EXPECT_EQ(asInt.Value(), c.asInt);
        EXPECT_EQ(asBool.Value(), c.asBool);
    }
}

TEST_F(SaveStoreTest, DateTimeAndNumbersDoNotReadAsEachOther) {
    ASSERT_FALSE(save().Save(FixedTime(), "KeyLastDay").IsError());
    ASSERT_FALSE(save().Save(3, "Gear").IsError());
    // The key exists in these three loads; it is the type that makes them fail.
    EXPECT_TRUE(save().LoadInt("KeyLastDay").IsError());
    EXPECT_TRUE(save().LoadBool("KeyLastDay").IsError());
    EXPECT_TRUE(save().LoadDateTime("Gear").IsError());
}

TEST_F(SaveStoreTest, SavingAgainReplacesValueAndType) {
    ASSERT_FALSE(save().Save(FixedTime(), "Key").IsError());
    ASSERT_FALSE(save().Save(7, "Key").IsError());
    EXPECT_EQ(save().LoadInt("Key").Value(), 7);
    // The earlier time must be gone. If the type were not replaced with the value, this load could
    // still succeed.
    EXPECT_TRUE(save().LoadDateTime("Key").IsError());
}

TEST_F(SaveStoreTest, DeleteRemovesOnlyThatKey) {
    // Both values are 0, so Exists has to answer from presence and not from the value.
    ASSERT_FALSE(save().Save(0, "Gear").IsError());
    ASSERT_FALSE(save().Save(0, "KeyHighScore").IsError());
    ASSERT_FALSE(save().Delete("Gear").IsError());
    EXPECT_FALSE(save().Exists("Gear"));
    EXPECT_TRUE(save().Exists("KeyHighScore"));
    // Deleting a key that is already gone is not an error.
    EXPECT_FALSE(save().Delete("Gear").IsError());
}

TEST_F(SaveStoreTest, KeysAreDataNotSql) {
    // Spliced into the text of a statement, this key would end the string and add a statement of
    // its own. It must be stored and found as plain text.
    const char* key = "x'); DROP TABLE save_values; --";
    ASSERT_FALSE(save().Save(9, key).IsError());
    EXPECT_EQ(save().LoadInt(key).Value(), 9);
    // A further save and lookup show that the table is still there.
    ASSERT_FALSE(save().Save(1, "after").IsError());
    EXPECT_TRUE(save().Exists("after"));
}

} // namespace
} // namespace vh
