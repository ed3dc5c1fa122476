// Generated waves: rule bounds, group and creep counts, type choice, spacing, routes, rewards.
#include "waves/WaveGenerator.h"

#include "WaveFixture.h"
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <set>

namespace vh {
namespace {

// Calls WaveGenerator::Generate directly and judges the returned waves, without a spawner or any
// frames. SetUp supplies the least it needs, one route and one creep type, and tests replace
// single rules before generating. Results are partly random, so tests either repeat the call and
// check bounds or sets of outcomes, or pin a rule with Fixed to compare exact numbers.
struct GeneratorFixture : test::WaveFixture {
    WaveGenerator gen;
    UnitCreep* tpl = nullptr;

    void SetUp() override {
        WaveFixture::SetUp();
        tpl = Template();
        // The route is 10 units long, and the travel time expected in the duration test is worked
        // out from that length.
        gen.pathList = {Straight({{0, 0, 0}, {10, 0, 0}})};
        gen.unitSettingList.resize(1);
        gen.unitSettingList[0].unit = &tpl->sceneObject();
    }
    // Builds a rule that gives v at every wave: zero multipliers take away growth and random
    // spread, and the limits of 0 and 1000 leave values between them unclamped, including the zero
    // counts some cases need.
    static ProceduralVariable Fixed(float v) {
        ProceduralVariable p(v, 1000.0f);
        p.incMultiplier = 0.0f;
        p.devMultiplier = 0.0f;
        p.minValue = 0.0f;
        return p;
    }
    static int Total(const Wave& w) {
        int n = 0;
        for (const SubWave& s : w.subWaveList)
            n += s.count;
        return n;
    }
};

TEST_F(GeneratorFixture, DefaultRulesGiveOneOrTwoGroupsOfFourToSevenCreepsAtTheFirstWave) {
    // Comparing whole sets checks both ways: no other count may turn up, and each listed one must
    // appear at least once, which is why 300 waves are drawn.
    std::set<int> groups, totals;
    for (int i = 0; i < 300; ++i) {
        Wave w = *gen.Generate(0);
        EXPECT_EQ(w.waveID, 0);
        groups.insert(static_cast<int>(w.subWaveList.size()));
        totals.insert(Total(w));
        for (size_t g = 0; g < w.subWaveList.size(); ++g) {
            const SubWave& s = w.subWaveList[g];
            EXPECT_GE(s.count, 1);
            EXPECT_GT(s.overrideHP, 0.0f);
            EXPECT_GT(s.overrideMoveSpd, 0.0f);
            EXPECT_GE(s.interval, 0.25f);
            // The bounds grow with the group's index: group 0 starts at 0 s, group 1 between 1 and
            // 3 s.
            EXPECT_GE(s.delay, 1.0f * static_cast<float>(g));
            EXPECT_LE(s.delay, 3.0f * static_cast<float>(g));
        }
    }
    EXPECT_EQ(groups, (std::set<int>{1, 2}));
    EXPECT_EQ(totals, (std::set<int>{4, 5, 6, 7}));
}

TEST_F(GeneratorFixture, RulesStayWithinTheirBounds) {
    ProceduralVariable v;
    for (int w = 0; w < 200; ++w) {
        const float x = v.GetValueAtWave(w);
        EXPECT_GE(x, v.minValue);
        EXPECT_LE(x, v.maxValue);
    }
    ProceduralVariable two(0.0f, 0.0f);
    EXPECT_EQ(two.startValue, 0.0f);
    EXPECT_EQ(two.devMultiplier, 0.2f);
    // Even the lowest draw, 63 x 0.8 = 50.4, lies above the maximum, so the clamp must give
    // exactly 50 whatever the random part is.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(gen.unitCount.GetValueAtWave(58), 50.0f) << "(5 + 58) x 0.8 >= 50";
}

TEST_F(GeneratorFixture, CountsFollowTheGroupAndCreepRules) {
    struct Case {
        const char* what;
        float groups, total;
        bool similar;
        size_t expectedGroups;
        int expectedTotal;
    };
    // Without similar groups, the creep count caps the group count: 3 groups for 2 creeps become
    // 2, and 0 creeps leave none. Similar groups each get the whole part of the division, 10 / 3 =
    // 3, so 9 creeps spawn.
    const Case cases[] = {
        {"more groups than creeps", 3, 2, false, 2, 2},
        {"similar groups share evenly and drop the rest", 3, 10, true, 3, 9},
        {"no creep at all", 2, 0, false, 0, 0},
        {"no creep, similar: one empty group", 2, 0, true, 1, 0},
    };
    for (const Case& c : cases) {
        gen.subWaveCount = Fixed(c.groups);
        gen.unitCount = Fixed(c.total);
        gen.similarSubWave = c.similar;
        Wave w = *gen.Generate(4);
        ASSERT_EQ(w.subWaveList.size(), c.expectedGroups) << c.what;
        EXPECT_EQ(Total(w), c.expectedTotal) << c.what;
        if (c.similar) {
            for (const SubWave& s : w.subWaveList) {
                EXPECT_EQ(s.delay, 0.0f) << c.what;
                EXPECT_EQ(s.overrideHP, w.subWaveList[0].overrideHP) << c.what;
                EXPECT_EQ(s.interval, w.subWaveList[0].interval) << c.what;
            }
        }
    }
}

TEST_F(GeneratorFixture, LateTypesWaitForTheirWaveUnlessNoneQualifies) {
    UnitCreep* late = Template({}, "Late");
    gen.unitSettingList[0].minWave = 5;
    gen.unitSettingList.resize(2);
    gen.unitSettingList[1].unit = &late->sceneObject();
    gen.unitSettingList[1].minWave = 3;
    for (int i = 0; i < 30; ++i) {
        // The wave is kept in a local because, before C++23, a range-for directly over
        // Generate(0)->subWaveList would walk a list whose temporary owner is already gone.
        const Wave first = *gen.Generate(0);
        for (const SubWave& s : first.subWaveList)
            EXPECT_EQ(s.unit.Get(), &late->sceneObject()) << "the smallest minWave stands in";
        const Wave fourth = *gen.Generate(3);
        for (const SubWave& s : fourth.subWaveList)
            EXPECT_EQ(s.unit.Get(), &late->sceneObject()) << "wave 4: only the minWave 3 type";
    }
    // At wave 9 both types qualify and either may be chosen, so both get the short interval. The
    // result shows the floor: 0.1 is raised to 0.25.
    gen.unitSettingList[0].interval = Fixed(0.1f);
    gen.unitSettingList[1].interval = Fixed(0.1f);
    EXPECT_EQ(gen.Generate(9)->subWaveList[0].interval, 0.25f);
}

TEST_F(GeneratorFixture, TwoRoutesSpreadTheFirstTwoGroups) {
    gen.pathList.push_back(Straight({{0, 0, 5}, {20, 0, 5}}));
    // With three groups on two routes one route must repeat, so just the first two groups are
    // compared. Repeating the draw exposes a choice that differs only by chance.
    gen.subWaveCount = Fixed(3);
    gen.unitCount = Fixed(6);
    for (int i = 0; i < 100; ++i) {
        Wave w = *gen.Generate(0);
        ASSERT_EQ(w.subWaveList.size(), 3u);
        EXPECT_NE(w.subWaveList[0].path.Get(), w.subWaveList[1].path.Get());
    }
}

TEST_F(GeneratorFixture, DurationAndRewardFollowTheRules) {
    gen.subWaveCount = Fixed(1);
    gen.unitCount = Fixed(3);
    gen.unitSettingList[0].interval = Fixed(2.0f);
    gen.unitSettingList[0].speed = Fixed(2.0f);
    gen.rscSettingList = {Fixed(7.9f), Fixed(3.0f), Fixed(1.0f)};
    // Init fits the reward list to the number of resources, here starting from three entries. The
    // list is then replaced by a single 7.9, which is paid as 7 because the fraction is cut off.
    gen.Init();
    EXPECT_EQ(gen.rscSettingList.size(), static_cast<size_t>(ResourceManager::GetResourceCount()));
    gen.rscSettingList = {Fixed(7.9f)};
    for (int i = 0; i < 50; ++i) {
        Wave w = *gen.Generate(0);
        // Spawning 4 s, spacing 5 s, 10 units at speed 2 is 5 s of travel times 0.5 .. 0.8.
        EXPECT_GE(w.duration, 4.0f + 5.0f + 2.5f - 1e-4f);
        // Together the bounds are 11.5 and 13 s, with 1e-4 for float rounding. The 4 s of spawning
        // are the two gaps of 2 s between three creeps.
        EXPECT_LE(w.duration, 4.0f + 5.0f + 4.0f + 1e-4f);
        EXPECT_EQ(w.rscGainList, std::vector<int>{7});
        EXPECT_EQ(w.lifeGain, 0);
        EXPECT_EQ(w.scoreGain, 100);
    }
    gen.pathList.clear();
    LogCapture log;
    // Without a route the result is an empty optional, so a caller must test it first. The other
    // tests dereference it directly because SetUp provides a path.
    EXPECT_FALSE(gen.Generate(0).has_value());
    EXPECT_TRUE(log.Contains("no path at all"));
}

} // namespace
} // namespace vh
