// The engine generator: ranges and reproducibility.
#include "platform/Random.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace vh {
namespace {

// Draws from generators with fixed seeds, so a failure repeats on the next run. Each test makes
// its own generators and shares no state with the others. Integer ranges are checked as half-open
// and float ranges as closed.
TEST(RandomTest, SameSeedSameSequenceDifferentSeedDifferentSequence) {
    Random a(42), b(42), c(43);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 100; ++i) {
        sa.push_back(a.NextUInt());
        sb.push_back(b.NextUInt());
        sc.push_back(c.NextUInt());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    a.Seed(42);
    EXPECT_EQ(a.NextUInt(), sa[0]) << "reseeding restarts the sequence";
}

TEST(RandomTest, IntRangeExcludesTheUpperBound) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = r.Range(2, 6);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 6);
        seen.insert(v);
    }
    // Comparing the whole set shows that each of the four values turns up, not just that the
    // bounds hold.
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 1), 5) << "b <= a gives a";
    EXPECT_EQ(r.Range(-3, -2), -3);
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    Random r(1);
    float lo = 1e9f, hi = -1e9f;
    // The outer 0.01 of a range 5 wide should get about 400 of 200000 draws, so both ends are
    // approached closely.
    for (int i = 0; i < 200000; ++i) {
        float v = r.Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -1.99f);
    EXPECT_GT(hi, 2.99f);
    // Value() reaches exactly 0 and 1: its 24-bit steps make both ends as likely as any other point.
    bool zero = false, one = false;
    // With about 16.8 million steps, 60 million draws hit a given one 3.6 times on average; the
    // loop stops once both ends are seen.
    for (int i = 0; i < 60000000 && !(zero && one); ++i) {
        float v = r.Value();
        zero |= v == 0.0f;
        one |= v == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

} // namespace
} // namespace vh
