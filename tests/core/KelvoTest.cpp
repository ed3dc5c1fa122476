// The hub: range query rules, touch lookups, databases loaded once, raise observation.
#include "core/Kelvo.h"

#include "core/ItemDatabases.h"
#include "core/RunState.h"
#include "platform/physics/SphereCollider.h"
#include "support/GameWorld.h"
#include "units/UnitCreep.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::GameWorld;

// Checks the lookups and raises of Kelvo against a small live world. The range tests use this
// fixture, which opens a scene, places creeps with sphere colliders and turns query results into
// names for comparison. The other tests cover touches by finger id, databases that load once and
// hand out copies of their lists, and raises that reach both subscribers and the observer.
struct RangeFixture : ::testing::Test {
    GameWorld g;
    void SetUp() override { g.world.CreateScene("Level"); }
    // A creep at `pos` with a collider of `radius` on the ground-creep layer.
    UnitCreep* Creep(const char* name, Vector3 pos, float radius = 0.5f, Vector3 colliderOffset = {}) {
        // Layer, position and collider are all set while the object is dormant, so it wakes
        // complete. The offset moves the collider away from the unit's position, which lets a test
        // separate the two.
        SceneObject* o = g.world.CreateObject(name, nullptr, Creation::Dormant);
        o->layer = Kelvo::GetLayerCreep();
        o->transform().SetPosition(pos);
        auto* u = o->AddComponent<UnitCreep>();
        auto* c = o->AddComponent<SphereCollider>();
        c->SetRadius(radius);
        c->SetCenter(colliderOffset);
        g.world.Wake(*o);
        return u;
    }
    // Order and repeats are kept, so the comparisons also pin the order of the results and how
    // often a unit is listed.
    std::vector<std::string> Names(const std::vector<Unit*>& units) {
        std::vector<std::string> out;
        for (Unit* u : units)
            out.push_back(u->sceneObject().name);
        return out;
    }
};

TEST_F(RangeFixture, UnitsCountByTheirOwnPositionNotTheirCollider) {
    Creep("inside", {3, 0, 0});
    Creep("edge", {5, 0, 0});
    // Its collider reaches in to 6 - 1.5 = 4.5, within the range of 5, but its position at 6 does
    // not count. The next creep has its collider's centre at distance 4 and its position at 8, and
    // is left out for the same reason.
    Creep("reaching", {6, 0, 0}, 1.5f);           // collider reaches in, position outside
    Creep("offset", {0, 0, 8}, 0.5f, {0, 0, -4}); // collider inside, position outside
    Creep("near", {0.5f, 0, 0});
    LayerMask creeps = 1 << Kelvo::GetLayerCreep();
    EXPECT_EQ(Names(Kelvo::GetUnitInRange({0, 0, 0}, 5.0f, creeps)),
              (std::vector<std::string>{"inside", "edge", "near"}));
    // A negative minimum filters nothing out, so the result equals that of the overload without
    // one. The outer limit includes its own value, as "edge" at exactly 5 shows; the minimum
    // excludes it.
    EXPECT_EQ(Names(Kelvo::GetUnitInRange({0, 0, 0}, 5.0f, -1.0f, creeps)),
              (std::vector<std::string>{"inside", "edge", "near"}));
    EXPECT_EQ(Names(Kelvo::GetUnitInRange({0, 0, 0}, 5.0f, 3.0f, creeps)), (std::vector<std::string>{"edge"}))
        << "a unit exactly at the minimum range is dropped";
    EXPECT_TRUE(Kelvo::GetUnitInRange({0, 0, 0}, 5.0f, 1 << Kelvo::GetLayerTower()).empty());
}

TEST_F(RangeFixture, DestroyedUnitsAndExtraCollidersFollowTheRules) {
    UnitCreep* dead = Creep("dead", {1, 0, 0});
    // Just the flag is set, so the creep and its collider are still in the world and the query
    // itself has to leave it out.
    dead->destroyed = true;
    UnitCreep* twice = Creep("twice", {2, 0, 0});
    twice->sceneObject().AddComponent<SphereCollider>()->SetRadius(0.2f);
    EXPECT_EQ(Names(Kelvo::GetUnitInRange({0, 0, 0}, 5.0f, 1 << Kelvo::GetLayerCreep())),
              (std::vector<std::string>{"twice", "twice"}))
        << "one entry per collider, no destroyed units";
}

TEST(KelvoTest, TouchQueriesByFingerId) {
    World world;
    world.input.QueueTouch(4, TouchPhase::Began, {10, 20});
    world.input.QueueTouch(9, TouchPhase::Began, {30, 40});
    // Queued touches are read after a frame step, which is why each round of touches is followed
    // by one.
    world.StepFrame(1.0 / 60.0);
    EXPECT_TRUE(Kelvo::GetTouchPosition(9) == Vector3(30, 40, 0));
    // A finger that is not on the screen yields this fixed position, so callers cannot tell it
    // from a touch by a null or an error.
    EXPECT_TRUE(Kelvo::GetTouchPosition(1) == Vector3(0, -50, 0));
    EXPECT_TRUE(Kelvo::IsTouchStarting(4));
    EXPECT_FALSE(Kelvo::IsTouchEnding(4));
    world.input.QueueTouch(4, TouchPhase::Ended, {10, 20});
    world.input.QueueTouch(9, TouchPhase::Canceled, {30, 40});
    world.StepFrame(1.0 / 60.0);
    EXPECT_TRUE(Kelvo::IsTouchEnding(4));
    EXPECT_FALSE(Kelvo::IsTouchEnding(9)) << "a cancelled touch is not a lifted finger";
    EXPECT_FALSE(Kelvo::IsTouchStarting(7));
}

TEST(KelvoTest, DatabasesLoadOncePerRunAndListsAreCopies) {
    GameWorld g;
    g.world.CreateScene("Level");
    Kelvo::InitDB();
    EXPECT_TRUE(g.run().dbInit);
    size_t loaded = Kelvo::GetPerkDBList().size();
    auto* db = Resources::Get(g.world).Load<PerkDB>("DB_Kelvo/PerkDB").Value();
    // The list in the database object is made longer after the first load. The second InitDB must
    // leave the count Kelvo reports as it was.
    db->perkList.push_back(Perk{});
    Kelvo::InitDB();
    EXPECT_EQ(Kelvo::GetPerkDBList().size(), loaded) << "a second call does not reload";
    std::vector<UnitTower*> towers = Kelvo::GetTowerDBList();
    // Adding to the returned list makes it one longer than what a new call returns, which shows
    // that callers hold their own copy.
    towers.push_back(nullptr);
    EXPECT_EQ(Kelvo::GetTowerDBList().size(), towers.size() - 1);
    EXPECT_EQ(Kelvo::GetDBTower(12345), nullptr);
}

TEST(KelvoTest, RaisesReachSubscribersInOrderAndTheObserverSeesUnitsByNameAndId) {
    GameWorld g;
    g.world.CreateScene("Level");
    std::vector<std::string> calls;
    EventToken a = Kelvo::onUnitDamagedE.Subscribe([&](Unit* u) { calls.push_back("a:" + u->sceneObject().name); });
    EventToken b = Kelvo::onUnitDamagedE.Subscribe([&](Unit*) { calls.push_back("b"); });
    Json seen;
    EventToken tap = Kelvo::onRaiseE.Subscribe([&](std::string_view m, const RaiseArgs& args) {
        // The method name arrives as a view and is copied into a string, because `seen` is read
        // after the raise has ended.
        seen = {{"method", std::string(m)}, {"args", args.Get()}};
    });
    auto* creep = g.world.CreateObject("Grunt")->AddComponent<UnitCreep>();
    Kelvo::OnUnitDamaged(creep);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Grunt", "b"}));
    EXPECT_EQ(seen["method"], "OnUnitDamaged");
    EXPECT_EQ(seen["args"][0]["name"], "Grunt");
    EXPECT_EQ(seen["args"][0]["id"], creep->GetInstanceID());
    Kelvo::OnResource({3, -4});
    // The whole list is one argument, so it appears as an array inside the array of arguments.
    EXPECT_EQ(seen["args"][0], Json::array({3, -4}));
}

} // namespace
} // namespace vh
