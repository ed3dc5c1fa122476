// Resources: price checks, payments, gains with perk fractions, regeneration, carry-over and restart.
#include "core/ResourceManager.h"

#include "core/RunState.h"
#include "platform/Log.h"
#include "powers/PerkManager.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::GameWorld;
using test::Recorded;

// A level with the database's two resources starting at `values`.
ResourceManager* MakeManager(GameWorld& g, std::vector<int> values, bool carry = false) {
    // A scene is made just when none is active, so a test that has unloaded its level gets a new
    // one from its next call here.
    if (!g.world.activeScene())
        g.world.CreateScene("Level");
    // Dormant creation holds the component back until both fields are set. Waking the object first
    // could let it start without its starting list or carry flag.
    SceneObject* o = g.world.CreateObject("rm", nullptr, Creation::Dormant);
    auto* rm = o->AddComponent<ResourceManager>();
    rm->startingValueList = std::move(values);
    rm->carryFromLastScene = carry;
    g.world.Wake(*o);
    rm->Init();
    return rm;
}

// Reads through the static list, so it needs a manager in place and shows whichever one is
// current.
std::vector<int> Values() {
    std::vector<int> v;
    for (const Rsc& r : ResourceManager::GetResourceList())
        v.push_back(r.value);
    return v;
}

TEST(ResourceManagerTest, SufficiencyNamesTheFirstShortResource) {
    GameWorld g;
    MakeManager(g, {100, 20});
    struct Case {
        std::vector<int> price;
        int expected;
    };
    // An exact match is enough: {100, 20} against 100 and 20 gives -1. With {130, 21} both are
    // short and the answer is index 0, the first of them.
    const Case cases[] = {{{30, 20}, -1}, {{30, 21}, 1}, {{130, 21}, 0}, {{0, 0}, -1}, {{100, 20}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ResourceManager::HasSufficientResource(c.price), c.expected);
    LogCapture log;
    // Three prices against two resources give -99, which can be confused neither with an index nor
    // with the -1 for enough.
    EXPECT_EQ(ResourceManager::HasSufficientResource({1, 2, 3}), -99);
    EXPECT_TRUE(log.Contains("error, resource number doesnt match!    2     3"));
    EXPECT_EQ(log.records.at(0).level, LogLevel::Info);
}

TEST(ResourceManagerTest, SpendingClampsAtZeroAndReportsTheFullChange) {
    GameWorld g;
    MakeManager(g, {100, 20});
    // The recorder is attached before the first payment, since it can hold just what is raised
    // after that.
    Recorded<std::vector<int>> changes(Kelvo::onResourceE);
    ResourceManager::SpendResource({30, 20});
    EXPECT_EQ(Values(), (std::vector<int>{70, 0}));
    // 70 - 100 stops at 0, yet the event carries -100 and -5. Listeners see the amount asked for,
    // not the amount the stock really fell by.
    ResourceManager::SpendResource({100, 5});
    EXPECT_EQ(Values(), (std::vector<int>{0, 0}));
    EXPECT_EQ(changes.values, (std::vector<std::vector<int>>{{-30, -20}, {-100, -5}}));
    ResourceManager::SpendResource({1});
    ResourceManager::GainResource({1, 2, 3});
    EXPECT_EQ(changes.values.size(), 2u) << "a list of the wrong length changes nothing and raises nothing";
}

TEST(ResourceManagerTest, GainsApplyPerkAndCallerFractionsCutTowardsZero) {
    GameWorld g;
    MakeManager(g, {0, 0});
    SceneObject* p = g.world.CreateObject("perks");
    auto* perks = p->AddComponent<PerkManager>();
    perks->Init();
    // The fractions add up before multiplying: 10 x (1 + 0.25 + 0.1) = 13.5. The caller's list has
    // one entry for two resources, so the second has no fraction of its own and stays at 7.
    perks->rscGain = {0.25f, 0.0f};
    std::vector<float> mul = {0.1f};
    std::vector<int> gain = {10, 7};
    ResourceManager::GainResource(gain, &mul, true);
    EXPECT_EQ(Values(), (std::vector<int>{13, 7})) << "10 x 1.35 = 13.5 is cut to 13";
    ResourceManager::GainResource(gain, nullptr, false);
    EXPECT_EQ(Values(), (std::vector<int>{23, 14})) << "without multipliers the plain amounts";
    // Perks alone give 10 x 1.25 = 12.5, cut to 12, so 23 becomes 35, and 14 becomes 21.
    ResourceManager::GainResource(gain, nullptr, true);
    EXPECT_EQ(Values(), (std::vector<int>{35, 21}));
    EXPECT_EQ(gain, (std::vector<int>{10, 7})) << "the caller's list is never changed";
}

TEST(ResourceManagerTest, RegenerationAccruesWholeUnitsInGameTime) {
    GameWorld g;
    g.Load("Spine Test"); // 0.5 gold per second from 150
    // 1.9 s at 0.5 per second is 0.95, still short of a whole unit. The next 0.2 s brings it to
    // 1.05 and one unit is paid out.
    g.Run(1.9f);
    EXPECT_EQ(Values(), (std::vector<int>{150, 10}));
    g.Run(0.2f);
    EXPECT_EQ(Values(), (std::vector<int>{151, 10}));
    g.world.time.timeScale = 0.0f;
    g.Run(10.0f);
    EXPECT_EQ(Values(), (std::vector<int>{151, 10})) << "nothing accrues while paused";
}

TEST(ResourceManagerTest, WonValuesCarryIntoTheNextLevelAndSurviveItsRestart) {
    GameWorld g;
    MakeManager(g, {250, 3});
    ResourceManager::OnGameOver(false);
    EXPECT_TRUE(g.run().lastLevelValueList.empty()) << "a lost level stores nothing";
    ResourceManager::OnGameOver(true);
    // Unloading leaves no active scene, so MakeManager builds a second level in the same world,
    // where the stored values are still kept.
    g.world.UnloadScene(*g.world.activeScene());

    MakeManager(g, {1, 1}, /*carry=*/true);
    EXPECT_EQ(Values(), (std::vector<int>{250, 3}));
    // Leaves 50 and 0 before the restart, so a restart that kept the spent stock would show up in
    // the last check.
    ResourceManager::SpendResource({200, 3});
    ResourceManager::OnRestartLevel();
    g.world.UnloadScene(*g.world.activeScene());
    MakeManager(g, {1, 1}, /*carry=*/true);
    EXPECT_EQ(Values(), (std::vector<int>{250, 3}));
}

TEST(ResourceManagerTest, StartingValuesOnlyForListedResources) {
    GameWorld g;
    MakeManager(g, {5});
    EXPECT_EQ(Values(), (std::vector<int>{5, 20})) << "the second keeps its database value";
    EXPECT_EQ(g.run().initialValueList, (std::vector<int>{5, 20}));
}

} // namespace
} // namespace vh
