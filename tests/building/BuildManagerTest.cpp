// Platforms and the build manager: formatting to the grid, tile centres, the build check's statuses,
// mines on blocking tiles, and routes across a walkable platform that building keeps open.
#include "building/BuildManager.h"

#include "building/NodeGenerator.h"
#include "building/PathFinder.h"
#include "building/PlatformTD.h"
#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ObjectPoolManager.h"
#include "core/ResourceManager.h"
#include "core/RunState.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "powers/Perk.h"
#include "support/GameWorld.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"
#include "waves/SpawnManager.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace vh {
namespace {

// These tests drive the build manager through real scene objects. SetUp makes a current world with
// a top-down camera and two resources of 100 each, and the helpers add platforms, waypoints and
// tower templates. Manager comes last, because the platforms and the tower list have to exist
// before the build manager starts and fits the platforms to the grid. Tests then turn a world
// point into a screen point, pass it to CheckBuildPoint and hand the resulting BuildInfo to
// BuildTower. A tower has two numbers here: the check takes its prefabID, while BuildTower and
// availableTowerIDList use its index in the list.
class BuildFixture : public ::testing::Test {
protected:
    test::GameWorld g;
    BuildManager* bm = nullptr;
    Camera* cam = nullptr;

    void SetUp() override {
        g.world.CreateScene("Level");
        g.world.MakeCurrent();
        ObjectPoolManager::Init();
        SceneObject* camObj = g.world.CreateObject("Main Camera");
        camObj->tag = "MainCamera";
        // From 30 units up, looking straight down, the camera sees the ground as a plan, so the
        // screen point of a ground position leads back to the same tile.
        camObj->transform().SetPositionAndRotation({0, 30, 0}, Quaternion::Euler(90, 0, 0));
        cam = camObj->AddComponent<Camera>();
        // The object stays dormant until the starting values are set, so waking and Init already
        // see two resources of 100.
        SceneObject* rmObj = g.world.CreateObject("rm", nullptr, Creation::Dormant);
        auto* rm = rmObj->AddComponent<ResourceManager>();
        rm->startingValueList = {100, 100};
        g.world.Wake(*rmObj);
        rm->Init();
    }

    PlatformTD* Platform(const char* name, Vector3 pos, Vector3 scale) {
        SceneObject* o = g.world.CreateObject(name);
        o->transform().SetPosition(pos);
        o->transform().SetLocalScale(scale);
        o->layer = Kelvo::GetLayerPlatform();
        o->AddComponent<BoxCollider>();
        return o->AddComponent<PlatformTD>();
    }
    Transform* Waypoint(const char* name, Vector3 pos) {
        SceneObject* o = g.world.CreateObject(name);
        o->transform().SetPosition(pos);
        return &o->transform();
    }
    UnitTower* Template(int prefabID, _TowerType type, int cost) {
        SceneObject* o = g.world.CreateObject("tower" + std::to_string(prefabID), nullptr, Creation::Dormant);
        auto* t = o->AddComponent<UnitTower>();
        t->prefabID = prefabID;
        t->type = type;
        UnitStat s;
        s.cost = {cost, 0};
        s.buildDuration = 0.1f;
        t->stats = {s};
        o->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        g.world.Wake(*o);
        // The template goes inactive after waking, so it serves as a source for towers and does
        // not stand in the scene as one.
        o->SetActive(false);
        return t;
    }
    // Call this after the platforms and templates are made. The tower list is filled and marked as
    // initialised first, and the grid size is set while the object is dormant, so both are in
    // place when Init and OnLevelStart run.
    void Manager(std::vector<UnitTower*> towers, float grid = 1.5f) {
        g.run().towerDBList = towers;
        g.run().dbInit = true;
        SceneObject* o = g.world.CreateObject("build", nullptr, Creation::Dormant);
        bm = o->AddComponent<BuildManager>();
        bm->gridSize = grid;
        g.world.Wake(*o);
        bm->Init();
        bm->OnLevelStart();
    }
    Vector3 Screen(Vector3 world) const { return cam->WorldToScreenPoint(world); }
};

// With a grid of 1.5, a width of 4.4 is 2.93 cells and rounds to 3, so the scale becomes 4.5. A
// depth of 3 is exactly 2 cells and stays. The cell count along z is stored in size.y.
TEST_F(BuildFixture, FormatRoundsCellsAndRescales) {
    PlatformTD* p = Platform("p", {0, 0, 0}, {4.4f, 1, 3});
    Manager({});
    EXPECT_EQ(p->size.x, 3.0f);
    EXPECT_EQ(p->size.y, 2.0f);
    EXPECT_NEAR(p->transform().localScale().x, 4.5f, 1e-5f);
    EXPECT_NEAR(p->transform().localScale().z, 3.0f, 1e-5f);
    EXPECT_EQ(p->sceneObject().layer, Kelvo::GetLayerPlatform());
}

struct TileCase {
    Vector3 hit;
    Vector3 centre;
};

TEST_F(BuildFixture, OddCountCentresATileOnThePlatformEvenCountOffsetsByHalf) {
    // 3 cells along x (odd), 2 along z (even).
    PlatformTD* p = Platform("p", {10, 0, 0}, {4.5f, 1, 3});
    Manager({});
    const TileCase cases[] = {
        {{10.1f, 0, 0.2f}, {10, 0, 0.75f}},
        {{11.6f, 0, -0.3f}, {11.5f, 0, -0.75f}},
        {{8.4f, 0, 1.4f}, {8.5f, 0, 0.75f}},
    };
    for (const TileCase& c : cases) {
        const Vector3 got = BuildManager::GetTilePos(*p, c.hit);
        EXPECT_NEAR(got.x, c.centre.x, 1e-4f);
        EXPECT_NEAR(got.z, c.centre.z, 1e-4f);
    }
}

// Walks one tile from free to occupied. An occupied tile is expected to report NoPlatform, the
// same status as a point beside the platform, so callers cannot tell the two apart by status.
TEST_F(BuildFixture, StatusesOfTheBuildCheck) {
    Platform("p", {0, 0, 0}, {4.5f, 1, 4.5f});
    UnitTower* turret = Template(1, _TowerType::Turret, 10);
    Manager({turret});
    EXPECT_EQ(BuildManager::CheckBuildPoint(Screen({0, 0, 0})).status, _TileStatus::Available);
    EXPECT_EQ(BuildManager::CheckBuildPoint(Screen({20, 0, 0})).status, _TileStatus::NoPlatform);
    // No template has prefabID 99, so the tile is free but the requested tower is not on offer.
    EXPECT_EQ(BuildManager::CheckBuildPoint(Screen({0, 0, 0}), 99).status, _TileStatus::Unavailable);
    // The point is off centre but within 0.75 of it, so it still means the centre tile.
    const BuildInfo info = BuildManager::CheckBuildPoint(Screen({0.2f, 0, 0.1f}), 1);
    // The list holds index 0, not the prefabID 1 that was asked for.
    EXPECT_EQ(info.availableTowerIDList, std::vector<int>{0});
    // An empty string means success; a refusal comes back as its message.
    EXPECT_EQ(BuildManager::BuildTower(0, info), "");
    // The tile now holds a tower.
    EXPECT_EQ(BuildManager::CheckBuildPoint(Screen({0, 0, 0})).status, _TileStatus::NoPlatform);
    EXPECT_EQ(BuildManager::GetTowerCount(), 1);
}

TEST_F(BuildFixture, NoBuildingWhileCreepsLive) {
    Platform("p", {0, 0, 0}, {4.5f, 1, 4.5f});
    Manager({});
    bm->disableBuildWhenInPlay = true;
    // The spawn manager counts the creeps in play.
    SceneObject* spawnerObj = g.world.CreateObject("spawner", nullptr, Creation::Dormant);
    auto* spawner = spawnerObj->AddComponent<SpawnManager>();
    g.world.Wake(*spawnerObj);
    // The count is set by hand, so no creep has to be spawned. Setting it back to 0 below shows
    // that the count alone caused the refusal.
    spawner->activeUnitCount = 1;
    EXPECT_EQ(BuildManager::CheckBuildPoint(Screen({0, 0, 0})).status, _TileStatus::NotInBuildPhase);
    spawner->activeUnitCount = 0;
    EXPECT_EQ(BuildManager::CheckBuildPoint(Screen({0, 0, 0})).status, _TileStatus::Available);
}

// Each call fails for a different reason, which also pins the order of the checks. The tower at
// index 0 costs 500 of the 100 available, yet a missing or blocked build point is reported before
// the price.
TEST_F(BuildFixture, PlacingMessages) {
    Platform("p", {0, 0, 0}, {4.5f, 1, 4.5f});
    UnitTower* pricey = Template(1, _TowerType::Turret, 500);
    UnitTower* rsc = Template(2, _TowerType::Resource, 1);
    Manager({pricey, rsc});
    EXPECT_EQ(BuildManager::BuildTower(0, std::nullopt), "Select a Build Point First");
    BuildInfo bad;
    bad.status = _TileStatus::Blocked;
    EXPECT_EQ(BuildManager::BuildTower(0, bad), "Invalid build position");
    const BuildInfo ok = BuildManager::CheckBuildPoint(Screen({0, 0, 0}));
    EXPECT_EQ(BuildManager::BuildTower(0, ok), "Insufficient Resource");
    // This tower costs 1 and is affordable, so the refusal comes from its Resource type before
    // spawning has started.
    EXPECT_EQ(BuildManager::BuildTower(1, ok), "Cant Build Tower before spawn start");
    // Dragging reports the same shortage with the index of the missing resource appended, unlike
    // BuildTower's message above.
    bm->buildMode = _BuildMode::DragNDrop;
    // Short of the first resource (index 0).
    EXPECT_EQ(BuildManager::StartDragNDrop(0), "Insufficient Resource   0");
}

// A price that cannot be read (no resource manager in the scene, a list of the wrong length) never counts as
// paid: building, dragging, upgrading and perk purchases refuse it and nothing changes hands.
TEST_F(BuildFixture, APriceThatCannotBeReadIsNeverPaid) {
    Platform("p", {0, 0, 0}, {4.5f, 1, 4.5f});
    UnitTower* next = Template(2, _TowerType::Turret, 30);
    UnitTower* turret = Template(1, _TowerType::Turret, 10);
    // The next tower is reachable only through this upgrade list; it is not among the manager's
    // buildable towers.
    turret->nextLevelTowerList = {next};
    Manager({turret});
    test::Recorded<UnitTower*> constructing(Kelvo::onTowerConstructingE);
    const BuildInfo ok = BuildManager::CheckBuildPoint(Screen({0, 0, 0}));
    ASSERT_EQ(BuildManager::BuildTower(0, ok), "");
    ASSERT_EQ(constructing.values.size(), 1u);
    // The Ref turns false once the tower is gone, which lets the loop below notice a replacement.
    Ref<UnitTower> placed = constructing.values[0];
    // Longer than the 0.1 second build time, so the tower is finished before the upgrades are
    // tried.
    g.Run(0.3f);
    // The neighbouring tile is checked while the resource manager still exists, so the later build
    // without one has a valid position and can fail only on payment.
    const BuildInfo free = BuildManager::CheckBuildPoint(Screen({1.5f, 0, 0}));
    ASSERT_EQ(free.status, _TileStatus::Available);

    Perk perk;
    struct Case {
        const char* name;
        bool withManager;
        // The purchase is stored as a function because it must run after the loop has removed the
        // resource manager.
        std::function<std::string()> buy;
        const char* message;
    };
    // Cases that need the resource manager come first: once the loop destroys it, it is not
    // created again.
    const Case cases[] = {
        {"upgrade into a next tower that is not there", true, [&] { return placed->Upgrade(1); },
         "Insufficient Resource"},
        {"perk priced in one resource of two", true,
         [&] {
             perk.cost = {5};
             return perk.Purchase(true);
         },
         "Insufficient Resource"},
        {"build without a resource manager", false, [&] { return BuildManager::BuildTower(0, free); },
         "Insufficient Resource"},
        {"drag without a resource manager", false,
         [&] {
             bm->buildMode = _BuildMode::DragNDrop;
             std::string message = BuildManager::StartDragNDrop(0);
             bm->buildMode = _BuildMode::PointNBuild;
             return message;
         },
         "Insufficient Resource"},
        {"upgrade without a resource manager", false, [&] { return placed->Upgrade(0); }, "Insufficient Resource"},
        {"perk without a resource manager", false,
         [&] {
             // This price has the right length, unlike the single entry above, so only the absent
             // manager can cause the refusal.
             perk.cost = {5, 0};
             return perk.Purchase(true);
         },
         "Insufficient Resource"},
    };
    // The first tower cost 10 of the first resource and nothing of the second: 100 - 10 = 90, and
    // 100 stays.
    const std::vector<int> before{90, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.withManager && ResourceManager::instance) {
            g.world.Destroy(&ResourceManager::instance->sceneObject());
            // The destroyed object is given a frame to go away, and the assertion below makes sure
            // the purchase really runs without a manager.
            g.world.StepFrame(1.0 / 60.0);
            ASSERT_EQ(ResourceManager::instance, nullptr);
        }
        EXPECT_EQ(c.buy(), c.message);
        // Gives a build or upgrade that was wrongly started time to show itself before the checks.
        g.Run(0.3f);
        ASSERT_TRUE(placed) << "the tower was not replaced";
        EXPECT_EQ(placed->currentActiveStat, 0);
        // The recorder has listened since before the first build, so the one entry is that build.
        EXPECT_EQ(constructing.values.size(), 1u) << "nothing else was built";
        EXPECT_FALSE(perk.purchased);
        EXPECT_FALSE(UnitTower::InDragNDrop());
        if (c.withManager) {
            std::vector<int> values;
            for (const Rsc& r : ResourceManager::GetResourceList())
                values.push_back(r.value);
            EXPECT_EQ(values, before);
        }
    }
}

// A 3 x 3-cell walkable platform crossed from west to east.
class WalkableFixture : public BuildFixture {
protected:
    PlatformTD* p = nullptr;
    UnitTower* turret = nullptr;
    UnitTower* mine = nullptr;

    void SetUp() override {
        BuildFixture::SetUp();
        p = Platform("walk", {0, 0, 0}, {4.5f, 1, 4.5f});
        // The waypoints lie at x = -5 and 5, beyond the platform's edges at 2.25, so the route
        // enters and leaves through the middle cells of the west and east columns.
        p->AddSubPath(nullptr, 1, Waypoint("west", {-5, 0, 0}), Waypoint("east", {5, 0, 0}));
        turret = Template(1, _TowerType::Turret, 1);
        mine = Template(2, _TowerType::Mine, 1);
        // Smoothing would average the inner points with their neighbours and pull them off the
        // tile centres that RoutePasses looks for.
        PathFinder::Ensure(g.world).pathSmoothing = _PathSmoothing::Off;
        Manager({turret, mine});
        g.world.RunFrames(2);
    }
    // Returns a reference to the platform's current route, so a test that compares with an earlier
    // route must copy it first.
    const std::vector<Vector3>& Route() { return p->GetSubPathPath(0); }
    // Compares on the ground plan only. The tolerance of 0.1 is far below the 1.5 between tiles,
    // so a match means that very tile.
    bool RoutePasses(Vector3 pos) {
        for (Vector3 q : Route())
            if (std::abs(q.x - pos.x) < 0.1f && std::abs(q.z - pos.z) < 0.1f)
                return true;
        return false;
    }
};

// The three points are the tile centres at x = -1.5, 0 and 1.5; the waypoints themselves are not
// part of the route.
TEST_F(WalkableFixture, CrossingGetsARouteBetweenEntryAndExit) {
    ASSERT_EQ(Route().size(), 3u);
    EXPECT_TRUE(RoutePasses({0, 0, 0}));
    EXPECT_NEAR(Route().front().x, -1.5f, 1e-4f);
    EXPECT_NEAR(Route().back().x, 1.5f, 1e-4f);
}

TEST_F(WalkableFixture, TilesOnEntryAndExitAreBlockedExceptForMines) {
    EXPECT_EQ(BuildManager::CheckBuildPoint(Screen({-1.5f, 0, 0}), 1).status, _TileStatus::Blocked);
    EXPECT_EQ(BuildManager::CheckBuildPoint(Screen({1.5f, 0, 0}), 1).status, _TileStatus::Blocked);
    EXPECT_EQ(BuildManager::CheckBuildPoint(Screen({1.5f, 0, 0}), 2).status, _TileStatus::Available);
    // Without a prefabID the tile counts as available if some tower fits, and the list then names
    // just the mine, at index 1.
    const BuildInfo any = BuildManager::CheckBuildPoint(Screen({1.5f, 0, 0}));
    EXPECT_EQ(any.status, _TileStatus::Available);
    EXPECT_EQ(any.availableTowerIDList, std::vector<int>{1});
}

TEST_F(WalkableFixture, BuildOnTheRouteReroutesAroundTheTower) {
    int notices = 0;
    std::vector<size_t> routeAtNotice;
    auto token = BuildManager::OnbuildTower.Subscribe([&] {
        ++notices;
        // Records the route's length at the moment of the notice, so the order of notice and
        // re-route can be checked afterwards.
        routeAtNotice.push_back(Route().size());
    });
    const BuildInfo info = BuildManager::CheckBuildPoint(Screen({0, 0, 0}), 1);
    ASSERT_EQ(info.status, _TileStatus::Available);
    ASSERT_EQ(BuildManager::BuildTower(0, info), "");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(routeAtNotice[0], 3u); // the notice comes before the route changes
    EXPECT_FALSE(RoutePasses({0, 0, 0}));
    // Links run straight only, so going round the centre takes entry, corner, side cell, corner
    // and exit: five points instead of three.
    EXPECT_EQ(Route().size(), 5u);
    // Selling frees the node and the route runs straight again.
    Ref<UnitTower> built = BuildManager::LastBuiltTower();
    g.world.RunFrames(10);
    built->Sell();
    g.world.RunFrames(90);
    EXPECT_FALSE(built);
    // Node 4 is the centre of the nine nodes numbered 0 to 8.
    EXPECT_TRUE(p->GetNodeGraph()->Walkable(4));
    EXPECT_TRUE(RoutePasses({0, 0, 0}));
}

TEST_F(WalkableFixture, TowerThatWouldCutEveryRouteIsRefusedButAMineIsNot) {
    // Block the north and south middle cells; the centre is then the only way through.
    for (Vector3 pos : {Vector3{0, 0, 1.5f}, Vector3{0, 0, -1.5f}}) {
        const BuildInfo info = BuildManager::CheckBuildPoint(Screen(pos), 1);
        ASSERT_EQ(info.status, _TileStatus::Available);
        ASSERT_EQ(BuildManager::BuildTower(0, info), "");
    }
    g.world.RunFrames(2);
    // A copy, because Route returns a reference that would follow a change and make the last
    // comparison pass regardless.
    const std::vector<Vector3> before = Route();
    // The tile itself is free; it is refused because a turret there would leave no way from west
    // to east.
    EXPECT_EQ(BuildManager::CheckBuildPoint(Screen({0, 0, 0}), 1).status, _TileStatus::Blocked);
    const BuildInfo forMine = BuildManager::CheckBuildPoint(Screen({0, 0, 0}), 2);
    ASSERT_EQ(forMine.status, _TileStatus::Available);
    EXPECT_EQ(BuildManager::BuildTower(1, forMine), "");
    g.world.RunFrames(2);
    EXPECT_EQ(Route(), before);
}

// The position (0.2, 1.3) on the ground plan belongs to the tile centred on (0, 1.5), so the tower
// moves there.
TEST_F(WalkableFixture, AuthorPlacedTowerSnapsToItsTileAndBlocksItsNode) {
    SceneObject* o = g.world.CreateObject("placed", nullptr, Creation::Dormant);
    auto* t = o->AddComponent<UnitTower>();
    o->transform().SetPosition({0.2f, 0, 1.3f});
    g.world.Wake(*o);
    BuildManager::PreBuildTower(t);
    EXPECT_NEAR(t->transform().position().z, 1.5f, 1e-4f);
    EXPECT_EQ(t->instanceID, BuildManager::GetTowerCount());
    // A negative node would mean that the tower occupies none, and it could not be used as an
    // index in the next line.
    ASSERT_GE(t->occupiedNode, 0);
    EXPECT_FALSE(p->GetNodeGraph()->Walkable(t->occupiedNode));
}

TEST(PlatformWithoutSurface, LoneTowerLogsThatNoPlatformWasFound) {
    test::GameWorld g;
    g.world.CreateScene("Level");
    SceneObject* bo = g.world.CreateObject("build");
    auto* bm = bo->AddComponent<BuildManager>();
    bm->Init();
    SceneObject* o = g.world.CreateObject("t");
    auto* t = o->AddComponent<UnitTower>();
    LogCapture log;
    BuildManager::PreBuildTower(t);
    EXPECT_TRUE(log.Contains("no platform found for pre-placed tower"));
    // The tower is still numbered, although there was no platform to snap it to.
    EXPECT_EQ(t->instanceID, 1);
}

} // namespace
} // namespace vh

namespace vh {
namespace {

// Drag and drop with the mouse and with a touch: the preview follows the pointer and a release places it.
class DragFixture : public BuildFixture {
protected:
    UnitTower* turret = nullptr;
    void SetUp() override {
        BuildFixture::SetUp();
        Platform("p", {0, 0, 0}, {4.5f, 1, 4.5f});
        turret = Template(1, _TowerType::Turret, 10);
        Manager({turret});
        bm->buildMode = _BuildMode::DragNDrop;
    }
    void Frames(int n) { g.world.RunFrames(n); }
};

TEST_F(DragFixture, MouseDragPlacesOnReleaseOverAPlatformAndRightClickCancels) {
    test::Recorded<bool> drag(Kelvo::onDragNDropE);
    // The pointer is put over the centre tile before the drag starts, so the preview has a
    // platform under it from the first frame.
    g.world.input.QueueMouseMove({Screen({0, 0, 0}).x, Screen({0, 0, 0}).y});
    ASSERT_EQ(BuildManager::StartDragNDrop(0), "");
    Frames(2);
    EXPECT_TRUE(BuildManager::InDragNDrop());
    EXPECT_EQ(drag.values, (std::vector<bool>{true}));
    // Press and release fall in separate frames, so the drag sees the button go down before it
    // comes up.
    g.world.input.QueueMouseButton(0, true);
    Frames(1);
    g.world.input.QueueMouseButton(0, false);
    Frames(2);
    EXPECT_FALSE(BuildManager::InDragNDrop());
    EXPECT_EQ(drag.values, (std::vector<bool>{true, false}));
    EXPECT_EQ(BuildManager::GetTowerCount(), 1) << "a tower was placed";

    // The pointer has not moved and now rests on the tower just built; the right button must end
    // this drag and leave the count at 1.
    ASSERT_EQ(BuildManager::StartDragNDrop(0), "");
    Frames(2);
    g.world.input.QueueMouseButton(1, true);
    Frames(2);
    g.world.input.QueueMouseButton(1, false);
    Frames(1);
    EXPECT_FALSE(BuildManager::InDragNDrop());
    EXPECT_EQ(BuildManager::GetTowerCount(), 1) << "a right click ends the drag without building";
}

TEST_F(DragFixture, TouchDragFollowsTheFingerOffThePlatformAndBuildsWhereItLifts) {
    Vector3 off = Screen({8, 0, 0});
    g.world.input.QueueTouch(0, TouchPhase::Began, {off.x, off.y});
    Frames(1);
    // The second argument is the finger's id and matches the touch queued above; the mouse test
    // leaves it out.
    ASSERT_EQ(BuildManager::StartDragNDrop(0, 0), "");
    Frames(2);
    UnitTower* sample = nullptr;
    // The search can return other towers too, so the preview is picked out by its sample flag.
    for (UnitTower* t : g.world.FindObjectsOfType<UnitTower>()) {
        if (t->isSampleTower)
            sample = t;
    }
    ASSERT_NE(sample, nullptr);
    // The finger is 8 units from the centre, while the platform's corners are only about 3.2 away,
    // so a distance above 5 rules out a preview held on a tile.
    EXPECT_GT(Vector3::Distance(sample->transform().position(), {0, 0, 0}), 5.0f)
        << "off the platform the preview follows the finger";
    Vector3 on = Screen({0, 0, 0});
    g.world.input.QueueTouch(0, TouchPhase::Moved, {on.x, on.y});
    Frames(1);
    EXPECT_LT(Vector3::Distance(sample->transform().position(), {0, 0, 0}), 1.0f) << "on a tile it snaps to it";
    g.world.input.QueueTouch(0, TouchPhase::Ended, {on.x, on.y});
    Frames(2);
    EXPECT_FALSE(BuildManager::InDragNDrop());
    EXPECT_EQ(BuildManager::GetTowerCount(), 1);
}

} // namespace
} // namespace vh
