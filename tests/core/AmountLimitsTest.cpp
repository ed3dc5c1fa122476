// Amounts added to life, resources and energy stay in range: whole amounts saturate at the int limits instead
// of overflowing, and energy ignores gains that are not finite.
#include "core/GameControl.h"
#include "core/ResourceManager.h"
#include "powers/AbilityManager.h"
#include "support/GameWorld.h"
#include "units/UnitCreep.h"

#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace vh {
namespace {

using test::GameWorld;

// Runs a table of cases, each against a freshly built level whose life, resources and energy start
// at known values. A case may first set fields on the dormant components through the pointers held
// here; the level is then woken and stepped one frame, the case acts on it, and one chosen amount
// is compared with the expected value.
struct Level {
    GameControl* control = nullptr;
    ResourceManager* resources = nullptr;
    AbilityManager* abilities = nullptr;
};

enum class Read { Life, FirstResource, Energy };

TEST(AmountLimitsTest, GainsSaturateOrAreRefusedNeverOverflow) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(Level&)> author;
        std::function<void(GameWorld&)> act;
        Read read;
        // A double holds INT_MAX exactly, where a float would round it up to 2147483648 and the
        // cast back to int would be out of range.
        double expected;
    };
    auto none = [](Level&) {};
    const Case cases[] = {
        {"life gains the largest int", none, [](GameWorld&) { GameControl::GainLife(INT_MAX); }, Read::Life, INT_MAX},
        {"two life gains that pass the largest int together", none,
         [](GameWorld&) {
             // Each gain is 1073741824 and fits in an int, but the two add up to 2147483648, one
             // past INT_MAX even before the starting life of 10.
             GameControl::GainLife(INT_MAX / 2 + 1);
             GameControl::GainLife(INT_MAX / 2 + 1);
         },
         Read::Life, INT_MAX},
        {"a creep costing the smallest int", none,
         [](GameWorld& g) {
             SceneObject* o = g.world.CreateObject("creep", nullptr, Creation::Dormant);
             auto* creep = o->AddComponent<UnitCreep>();
             // Set while the creep is dormant, so it wakes with this cost. Taking INT_MIN away
             // from a life of 10 gives 2147483658, and INT_MIN has no positive counterpart in int.
             creep->lifeCost = INT_MIN;
             g.world.Wake(*o);
             GameControl::OnCreepReachDestination(creep);
         },
         Read::Life, INT_MAX},
        {"life regeneration far past the int range",
         [](Level& l) {
             l.control->enableLifeGen = true;
             l.control->lifeRegenRate = 1e30f;
         },
         [](GameWorld& g) { g.Run(1.1f); }, Read::Life, INT_MAX},
        {"a resource gain of the largest int", none,
         [](GameWorld&) {
             ResourceManager::GainResource({INT_MAX, 0}, nullptr, false);
         },
         Read::FirstResource, INT_MAX},
        {"a resource gain multiplied past the int range", none,
         [](GameWorld&) {
             const std::vector<float> mul{3.0f, 0.0f};
             // 1073741823 times 3 is 3221225469, so the product is out of range before it is added
             // to the 150 in stock.
             ResourceManager::GainResource({INT_MAX / 2, 0}, &mul);
         },
         Read::FirstResource, INT_MAX},
        {"a resource gain with a multiplier that is not a number", none,
         [&](GameWorld&) {
             // The whole gain of 5 is dropped, leaving the starting 150.
             const std::vector<float> mul{kNaN, 0.0f};
             ResourceManager::GainResource({5, 0}, &mul);
         },
         Read::FirstResource, 150},
        {"spending the smallest int", none,
         [](GameWorld&) {
             // Spending a negative amount acts as a gain, here of 2147483648.
             ResourceManager::SpendResource({INT_MIN, 0});
         },
         Read::FirstResource, INT_MAX},
        {"resource regeneration far past the int range",
         [](Level& l) {
             l.resources->enableRscGen = true;
             l.resources->rscGenRateList = {1e30f, 0.0f};
         },
         [](GameWorld& g) { g.Run(1.1f); }, Read::FirstResource, INT_MAX},
        {"energy gain that is not a number", none, [&](GameWorld&) { AbilityManager::GainEnergy(kNaN); }, Read::Energy,
         40},
        {"energy loss of infinity", none, [&](GameWorld&) { AbilityManager::GainEnergy(-kInf); }, Read::Energy, 40},
    };
    // The world is local to the loop body, so no amount carries over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld g;
        g.world.CreateScene("Level");
        // Created dormant so that the starting values and the case's own settings are in place
        // before the components wake.
        SceneObject* root = g.world.CreateObject("level", nullptr, Creation::Dormant);
        Level level;
        level.control = root->AddComponent<GameControl>();
        level.control->playerLife = 10;
        level.resources = root->AddComponent<ResourceManager>();
        level.resources->startingValueList = {150, 10};
        level.abilities = root->AddComponent<AbilityManager>();
        level.abilities->energy = 40.0f;
        // With no regeneration the frame step leaves energy at exactly 40, which the equality
        // check below relies on.
        level.abilities->energyRate = 0.0f;
        c.author(level);
        g.world.Wake(*root);
        g.world.StepFrame(1.0 / 60.0);
        c.act(g);
        switch (c.read) {
        case Read::Life:
            EXPECT_EQ(GameControl::GetPlayerLife(), static_cast<int>(c.expected));
            break;
        case Read::FirstResource:
            // Guards the index below; a failure here ends the whole test, while a failed EXPECT
            // lets the remaining cases run.
            ASSERT_EQ(ResourceManager::GetResourceCount(), 2);
            EXPECT_EQ(ResourceManager::GetResourceList()[0].value, static_cast<int>(c.expected));
            break;
        case Read::Energy:
            EXPECT_EQ(AbilityManager::GetEnergy(), static_cast<float>(c.expected));
            break;
        }
    }
}

} // namespace
} // namespace vh
