// Creeps: step arithmetic, flying sections, arrival, rewards, released creeps, re-routing on platforms.
#include "../waves/WaveFixture.h"
#include "core/ResourceManager.h"
#include "waves/AbilityEnergy.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::FakePlatform;
using test::WaveFixture;

// Fixes the physics step at 0.02 s after the base set-up, since the distances expected below are
// speed times this step.
struct CreepFixture : WaveFixture {
    void SetUp() override {
        WaveFixture::SetUp();
        g.world.time.fixedDeltaTime = 0.02f;
    }
    // The values are written again after Init because the entries added to the list did not exist
    // when Init ran. Pass at least one value per resource in the database, as the last loop reads
    // a starting value for each list entry.
    ResourceManager* Resources(std::vector<int> start) {
        SceneObject* o = g.world.CreateObject("rsc", nullptr, Creation::Dormant);
        ResourceManager* r = o->AddComponent<ResourceManager>();
        r->startingValueList = std::move(start);
        g.world.Wake(*o);
        r->Init();
        // The shipped database has two resources; a level may define more.
        while (r->rscList.size() < r->startingValueList.size())
            r->rscList.push_back(Rsc{});
        for (size_t i = 0; i < r->rscList.size(); ++i)
            r->rscList[i].value = r->startingValueList[i];
        return r;
    }
};

TEST_F(CreepFixture, AStepMovesSpeedTimesSlowTimesTheFixedStepAndCountsTheFullStep) {
    PathTD* p = Straight({{0, 0, 0}, {10, 0, 0}});
    UnitCreep* c = Walker(p, [](UnitCreep& u) { u.moveSpeed = 3.0f; });
    c->slowMultiplier = 0.5f;
    EXPECT_FLOAT_EQ(c->GetMoveSpeed(), 1.5f);
    EXPECT_FLOAT_EQ(c->distFromDestination, 10.0f);
    // Speed 3 halved by the slow is 1.5, times 0.02 s makes 0.03 per step, and so 0.3 after ten
    // steps.
    Steps(1);
    EXPECT_NEAR(c->transform().position().x, 0.03f, 1e-5f);
    EXPECT_NEAR(c->distFromDestination, 10.0f - 0.03f, 1e-5f);
    Steps(9);
    EXPECT_NEAR(c->transform().position().x, 0.3f, 1e-4f);

    // Near the point the move is cut short, the bookkeeping is not.
    c->transform().SetPosition({9.99f, 0, 0});
    // Only 0.01 is left to the point while a step is 0.03. The position stops at 10, yet the
    // remaining distance still falls by 0.03, so the two can drift apart slightly.
    const float before = c->distFromDestination;
    Steps(1);
    EXPECT_NEAR(c->transform().position().x, 10.0f, 1e-5f);
    EXPECT_NEAR(c->distFromDestination, before - 0.03f, 1e-5f);
}

TEST_F(CreepFixture, APointCloserThan5MillimetresIsReachedWithoutMoving) {
    PathTD* p = Straight({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    UnitCreep* c = Walker(p);
    // Leaves 4 mm to the point, just under the limit. The creep counts as arrived and its x stays
    // at 9.996 instead of snapping to 10.
    c->transform().SetPosition({9.996f, 0, 0});
    EXPECT_TRUE(c->MoveToPoint({10, 0, 0}));
    EXPECT_FLOAT_EQ(c->transform().position().x, 9.996f);
    EXPECT_FALSE(c->MoveToPoint({10, 0, 10})) << "far points are walked to";
    // The call above has already moved the creep towards the far point, so it is put back before a
    // regular step is tried.
    c->transform().SetPosition({9.996f, 0, 0});
    Steps(1);
    EXPECT_EQ(c->waypointID, 2) << "the section ended on arrival at its only point";
}

TEST_F(CreepFixture, AFlyingCreepCutsSectionsToTheirEndsAndKeepsItsRouteOnChanges) {
    FakePlatform* platform = Platform({5, 0, 0}, {{3, 0, 0}, {7, 0, 0}});
    PathTD* p = Route({Waypoint({0, 0, 0}), &platform->transform(), Waypoint({10, 0, 0})});
    SubPath& sp = platform->subPathList[0];
    sp.Init(*platform);
    // Answers the search that Init requested and takes it off the list, so requests counted later
    // are new ones. The five-point detour gives walker and flyer something to differ on: the flyer
    // keeps only the first and last point.
    platform->Answer({{3, 0, 0}, {4, 0, 1}, {5, 0, 2}, {6, 0, 1}, {7, 0, 0}});
    UnitCreep* flyer = Walker(p, [](UnitCreep& u) { u.flying = true; });
    EXPECT_EQ(flyer->sceneObject().layer, Kelvo::GetLayerCreepF());
    EXPECT_EQ(flyer->subPath, (std::vector<Vector3>{{3, 0, 0}, {7, 0, 0}}));
    UnitCreep* walker = Walker(p);
    EXPECT_EQ(walker->sceneObject().layer, Kelvo::GetLayerCreep());
    EXPECT_EQ(walker->subPath.size(), 5u);

    // Changing the section's path notifies the creeps on it. The walker asks for a route of its
    // own, while the flyer's two end points are unaffected by the detour.
    sp.SetPath({{3, 0, 0}, {5, 0, -2}, {7, 0, 0}});
    EXPECT_EQ(flyer->subPath, (std::vector<Vector3>{{3, 0, 0}, {7, 0, 0}}));
    EXPECT_EQ(platform->requests.size(), 1u) << "only the walker asks for a new route";
}

TEST_F(CreepFixture, AWalkerOnACrossingReRoutesFromHalfACellAheadAndOnceMoreAfterABuild) {
    FakePlatform* platform = Platform({5, 0, 0}, {{3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {7, 0, 0}});
    PathTD* p = Route({Waypoint({0, 0, 0}), &platform->transform(), Waypoint({10, 0, 0})});
    SubPath& sp = platform->subPathList[0];
    sp.Init(*platform);
    platform->Answer({{3, 0, 0}, {5, 0, 0}, {7, 0, 0}});
    UnitCreep* c = Walker(p);
    // The creep stands at 3.4 heading for (5, 0, 0), so half a cell ahead is 3.9 and the nearest
    // node is at 4. Searching from its own position would choose the node at 3 and send it
    // backwards.
    c->transform().SetPosition({3.4f, 0, 0});
    c->subWaypointID = 1;

    sp.SetPath({{3, 0, 0}, {5, 0, 1}, {7, 0, 0}});
    ASSERT_EQ(platform->requests.size(), 1u);
    EXPECT_EQ(platform->requests[0].start, FakePlatform::Node(platform->nodes[1].get()))
        << "(3.9, 0, 0) is nearest (4,0,0)";
    EXPECT_EQ(platform->requests[0].end, sp.endN);
    EXPECT_EQ(c->subPath.size(), 3u) << "the old list until the answer";
    // The answer replaces the list and sets the index back to 0, because an index into the old
    // list means nothing in the new one.
    platform->Answer({{4, 0, 0}, {7, 0, 0}});
    EXPECT_EQ(c->subPath, (std::vector<Vector3>{{4, 0, 0}, {7, 0, 0}}));
    EXPECT_EQ(c->subWaypointID, 0);
    EXPECT_TRUE(c->okpath);

    // A build starts a delayed search. Nothing may be requested after 0.1 s, one request must be
    // out after 0.3 s, and okpath is false while that request is unanswered.
    WalkablePlatform::onBuildTowerE.Raise();
    Run(0.1f);
    EXPECT_TRUE(platform->requests.empty()) << "the second search waits 0.2 s";
    Run(0.2f);
    EXPECT_EQ(platform->requests.size(), 1u);
    EXPECT_FALSE(c->okpath);

    // Back in the pool, a creep hears neither.
    c->sceneObject().SetActive(false);
    // The request left over from the build is removed so that the final check sees only what the
    // pooled creep might add.
    platform->requests.clear();
    sp.SetPath({{3, 0, 0}, {7, 0, 0}});
    WalkablePlatform::onBuildTowerE.Raise();
    Run(0.5f);
    EXPECT_TRUE(platform->requests.empty());
}

TEST_F(CreepFixture, RewardsAreDrawnPerResourceBetweenMinimumAndExclusiveMaximum) {
    Resources({0, 0, 0});
    PathTD* p = Straight({{0, 0, 0}, {100, 0, 0}});
    std::vector<int> energy;
    AbilityEnergy::gainEnergyHook = nullptr;
    // A static local can be used in the lambda without a capture, so the hook can be a captureless
    // function that still reaches this test's vector.
    static std::vector<int>* sink = nullptr;
    sink = &energy;
    AbilityEnergy::gainEnergyHook = [](float v) { sink->push_back(static_cast<int>(v)); };
    std::set<int> seconds;
    // Sixty creeps make it practically certain that each of the three possible second rewards
    // turns up at least once.
    for (int i = 0; i < 60; ++i) {
        std::vector<int> before = {ResourceManager::GetResourceList()[0].value,
                                   ResourceManager::GetResourceList()[1].value,
                                   ResourceManager::GetResourceList()[2].value};
        UnitCreep* c = Walker(p, [](UnitCreep& u) {
            // Equal limits of 10 and 10 pay exactly 10, while 5 and 8 pay 5, 6 or 7. The third
            // resource is left out on purpose; Init has to extend the lists to match.
            u.valueRscMin = {10, 5};
            u.valueRscMax = {10, 8};
            u.valueEnergyGain = 2;
        });
        ASSERT_EQ(c->valueRscMin.size(), 3u) << "one entry per resource after Init";
        c->Destroyed();
        // The second call must change nothing. The differences below are taken across both calls,
        // so a double payment would show up as 20 for the first resource.
        c->Destroyed();
        const auto& now = ResourceManager::GetResourceList();
        EXPECT_EQ(now[0].value - before[0], 10);
        const int second = now[1].value - before[1];
        EXPECT_GE(second, 5);
        EXPECT_LE(second, 7);
        seconds.insert(second);
        EXPECT_EQ(now[2].value - before[2], 0) << "an entry the creep was not given pays 0";
    }
    EXPECT_EQ(seconds.size(), 3u) << "5, 6 and 7 all occur";
    EXPECT_EQ(energy.size(), 60u) << "paid once per creep however often it is destroyed";
    EXPECT_EQ(energy.front(), 2);
    // The hook outlives the test, and its sink points to a local vector, so it must be removed
    // before the function returns.
    AbilityEnergy::gainEnergyHook = nullptr;
}

TEST_F(CreepFixture, ADestroyedCreepReleasesSmallerCreepsOnItsSectionInItsWave) {
    PathTD* p = Straight({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    // The template's own 7 hit points must not survive: released creeps get the parent's values
    // times 0.5, so 100 becomes 50 and the shield of 20 becomes 10.
    UnitCreep* small = Template([](UnitCreep& u) { u.defaultHP = 7; }, "Small");
    UnitCreep* c = Walker(p, [&](UnitCreep& u) {
        u.defaultHP = 100;
        u.defaultShield = 20;
        u.spawnUponDestroyed = small;
        u.spawnUponDestroyedCount = 3;
        u.spawnUnitHPMultiplier = 0.5f;
    });
    // Wave and section are set by hand to values a newly started creep would not have, so a match
    // on the released creeps shows they were taken over from the parent.
    c->waveID = 4;
    c->waypointID = 2;
    c->subWaypointID = 0;
    c->subPath = p->GetWPSectionPath(2);
    c->Destroyed();
    std::vector<UnitCreep*> released;
    for (UnitCreep* u : g.world.FindObjectsOfType<UnitCreep>()) {
        // The search also covers the parent and the template, and neither of them was released.
        if (u != c && u != small)
            released.push_back(u);
    }
    ASSERT_EQ(released.size(), 3u);
    for (UnitCreep* r : released) {
        EXPECT_FLOAT_EQ(r->defaultHP, 50.0f);
        EXPECT_FLOAT_EQ(r->HP, 50.0f);
        EXPECT_FLOAT_EQ(r->defaultShield, 10.0f);
        EXPECT_FLOAT_EQ(r->shield, 10.0f);
        EXPECT_EQ(r->waypointID, 2);
        EXPECT_EQ(r->subWaypointID, 0);
        EXPECT_EQ(r->waveID, 4);
        EXPECT_EQ(r->subPath, p->GetWPSectionPath(2));
    }
}

TEST_F(CreepFixture, AnAttackerThatStopsToAttackStandsWhileItHasATarget) {
    PathTD* p = Straight({{0, 0, 0}, {10, 0, 0}});
    UnitCreep* c = Walker(p, [](UnitCreep& u) {
        u.type = _CreepType::Offense;
        u.stopToAttack = true;
    });
    EXPECT_EQ(c->GetTargetMask(), 1u << Kelvo::GetLayerTower());
    UnitCreep* other = Walker(p);
    // The target is another creep although the mask names towers, because standing still depends
    // only on having a target and not on what it is.
    c->target = other;
    const float dist = c->distFromDestination;
    Steps(10);
    // Ten steps must change neither the position nor the remaining distance; if only the move were
    // skipped, the distance would keep falling while the creep stands.
    EXPECT_EQ(c->transform().position(), Vector3(0, 0, 0));
    EXPECT_EQ(c->distFromDestination, dist);
    c->target = nullptr;
    Steps(1);
    EXPECT_GT(c->transform().position().x, 0.0f);
}

TEST_F(CreepFixture, ArrivalCostsLifeOnceAndReturnsTheCreepToThePool) {
    SceneObject* gc = g.world.CreateObject("gc", nullptr, Creation::Dormant);
    GameControl* control = gc->AddComponent<GameControl>();
    // Set while the object is dormant, so the control wakes with 10 lives.
    control->playerLife = 10;
    g.world.Wake(*gc);
    g.world.time.fixedDeltaTime = 0.02f;
    PathTD* p = Straight({{0, 0, 0}, {1, 0, 0}});
    test::Recorded<UnitCreep*> arrivals(Kelvo::onCreepDestinationE);
    UnitCreep* tpl = Template([](UnitCreep& u) {
        u.lifeCost = 3;
        u.moveSpeed = 10.0f;
    });
    // Taken from the pool directly, as the last check needs a creep that the pool can take back.
    // Init then puts it on the path.
    SceneObject* o = ObjectPoolManager::Spawn(&tpl->sceneObject(), p->GetSpawnPoint(), Quaternion::identity());
    UnitCreep* c = o->GetComponent<UnitCreep>();
    c->Init(p, 0, 0, nullptr);
    // One unit at speed 10 takes about 0.1 s, so the rest of the second would reveal a second
    // charge or a second event. The expected life is 10 - 3 = 7.
    Run(1.0f);
    EXPECT_EQ(GameControl::GetPlayerLife(), 7);
    ASSERT_EQ(arrivals.values.size(), 1u);
    EXPECT_EQ(arrivals.values[0], c);
    EXPECT_FALSE(o->activeSelf()) << "back in the pool";
}

TEST_F(CreepFixture, OnALoopingRouteTheCreepWalksOnAndPaysEveryLap) {
    SceneObject* gc = g.world.CreateObject("gc", nullptr, Creation::Dormant);
    gc->AddComponent<GameControl>()->playerLife = 100;
    g.world.Wake(*gc);
    g.world.time.fixedDeltaTime = 0.02f;
    PathTD* p = Straight({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}}, [](PathTD& r) {
        r.loop = true;
        r.loopPoint = 0;
    });
    UnitCreep* c = Walker(p, [](UnitCreep& u) { u.moveSpeed = 10.0f; });
    // The route is 4 units long, or 0.4 s at speed 10, so arrivals fall near 0.4 and 0.8 s. The
    // checks at 0.5 and 1.0 s lie between arrivals and see exactly one and two payments.
    Run(0.5f);
    EXPECT_EQ(GameControl::GetPlayerLife(), 99) << "one lap";
    EXPECT_EQ(c->waypointID, 1) << "from the end of the last section on to section loopPoint + 1";
    EXPECT_FALSE(c->IsDestroyed());
    Run(0.5f);
    EXPECT_EQ(GameControl::GetPlayerLife(), 98);
    EXPECT_TRUE(c->sceneObject().activeSelf());
}

} // namespace
} // namespace vh
