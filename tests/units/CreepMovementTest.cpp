// The creeps' movement pass: where in a fixed step creeps move, which creeps it steps, and that a walker's
// collider follows it.
#include "units/CreepMovement.h"

#include "../waves/WaveFixture.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::WaveFixture;

// Writes down where every creep stands each time its FixedUpdate runs.
class CrowdWatcher : public Component {
public:
    std::vector<UnitCreep*> crowd;
    std::vector<std::vector<Vector3>> seen;
    void FixedUpdate() override {
        std::vector<Vector3>& at = seen.emplace_back();
        for (UnitCreep* c : crowd)
            at.push_back(c->transform().position());
    }
};

// The same, once the step's movement is done (where trigger contacts are worked out).
class AfterStepWatcher : public WorldSystem {
public:
    std::vector<UnitCreep*> crowd;
    std::vector<std::vector<Vector3>> seen;
    void OnAfterFixedUpdate(World&) override {
        std::vector<Vector3>& at = seen.emplace_back();
        for (UnitCreep* c : crowd)
            at.push_back(c->transform().position());
    }
};

struct MovementFixture : WaveFixture {
    void SetUp() override {
        WaveFixture::SetUp();
        g.world.time.fixedDeltaTime = 0.02f;
    }
    CrowdWatcher* Watcher() {
        SceneObject* o = g.world.CreateObject("watcher", nullptr, Creation::Dormant);
        CrowdWatcher* w = o->AddComponent<CrowdWatcher>();
        g.world.Wake(*o);
        return w;
    }
    std::vector<Vector3> Positions(const std::vector<UnitCreep*>& crowd) {
        std::vector<Vector3> at;
        for (UnitCreep* c : crowd)
            at.push_back(c->transform().position());
        return at;
    }
};

TEST_F(MovementFixture, EveryFixedUpdateSeesTheCrowdWhereThePreviousStepLeftIt) {
    PathTD* p = Straight({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    // Watchers before, between and after the creeps in scene order.
    CrowdWatcher* first = Watcher();
    std::vector<UnitCreep*> crowd{Walker(p), Walker(p, [](UnitCreep& u) { u.moveSpeed = 5.0f; })};
    CrowdWatcher* middle = Watcher();
    crowd.push_back(Walker(p, [](UnitCreep& u) { u.moveSpeed = 1.0f; }));
    CrowdWatcher* last = Watcher();
    AfterStepWatcher& after = g.world.AddSystem<AfterStepWatcher>();
    for (CrowdWatcher* w : {first, middle, last})
        w->crowd = crowd;
    after.crowd = crowd;
    Steps(1); // every watcher has started
    for (CrowdWatcher* w : {first, middle, last})
        w->seen.clear();
    after.seen.clear();

    std::vector<std::vector<Vector3>> leftAt;
    for (int i = 0; i < 30; ++i) {
        leftAt.push_back(Positions(crowd));
        Steps(1);
    }
    for (int i = 0; i < 30; ++i) {
        const size_t k = static_cast<size_t>(i);
        EXPECT_EQ(first->seen[k], leftAt[k]) << "step " << i;
        EXPECT_EQ(middle->seen[k], leftAt[k]) << "step " << i;
        EXPECT_EQ(last->seen[k], leftAt[k]) << "step " << i;
        const std::vector<Vector3>& next = k + 1 < leftAt.size() ? leftAt[k + 1] : Positions(crowd);
        EXPECT_EQ(after.seen[k], next) << "contacts see the step's moves, step " << i;
        EXPECT_NE(after.seen[k], leftAt[k]) << "the crowd moved in step " << i;
    }
}

TEST_F(MovementFixture, ACreepIsSteppedOnceAStepWhileItsHooksWouldRunAndNeverOtherwise) {
    PathTD* p = Straight({{0, 0, 0}, {100, 0, 0}});
    const float stepLength = 3.0f * 0.02f; // the default speed over one fixed step
    struct Case {
        const char* what;
        std::function<void(World&, UnitCreep&)> change;
        float steps;       // fixed steps' worth of walking over three frames
        bool unitWorkRuns; // its stagger runs down
    };
    const Case cases[] = {
        {"left alone", [](World&, UnitCreep&) {}, 3.0f, true},
        {"disabled", [](World&, UnitCreep& c) { c.SetEnabled(false); }, 0.0f, false},
        {"on an inactive object", [](World& w, UnitCreep& c) { w.SetActive(c.sceneObject(), false); }, 0.0f, false},
        {"switched off and on again",
         [](World& w, UnitCreep& c) {
             w.SetActive(c.sceneObject(), false);
             w.SetActive(c.sceneObject(), true);
         },
         3.0f, true},
        {"stunned", [](World&, UnitCreep& c) { c.ApplyStun(10.0f); }, 0.0f, true},
        {"destroyed", [](World&, UnitCreep& c) { c.destroyed = true; }, 0.0f, true},
    };
    for (const Case& k : cases) {
        UnitCreep* c = Walker(p);
        Steps(1);
        const float x = c->transform().position().x;
        const float stagger = c->currentHPStagger;
        k.change(g.world, *c);
        Steps(3);
        EXPECT_NEAR(c->transform().position().x - x, k.steps * stepLength, 1e-5f) << k.what;
        EXPECT_NEAR(c->currentHPStagger, k.unitWorkRuns ? stagger - 3 * 0.02f : stagger, 1e-6f) << k.what;
        g.world.Destroy(&c->sceneObject());
        Steps(1);
    }
    EXPECT_EQ(CreepMovement::Get(g.world).count(), 0) << "destroyed creeps leave the pass";

    // A creep in a scene outside the list is not updated, as no hook of its scene runs.
    Scene& hidden = g.world.CreateHiddenScene("hidden");
    SceneObject* o = g.world.CreateObjectInScene(hidden, "walker", Creation::Dormant);
    UnitCreep* c = o->AddComponent<UnitCreep>();
    c->stats = {UnitStat{}};
    g.world.Wake(*o);
    c->Init(p, 0, 0, nullptr);
    Steps(3);
    EXPECT_EQ(c->transform().position(), Vector3(0, 0, 0));
}

TEST_F(MovementFixture, PooledCreepsLeaveAndReenterThePassInTheOrderTheyEnter) {
    PathTD* p = Straight({{0, 0, 0}, {100, 0, 0}});
    UnitCreep* tpl = Template();
    std::vector<UnitCreep*> crowd;
    for (int i = 0; i < 20; ++i) {
        SceneObject* o = ObjectPoolManager::Spawn(&tpl->sceneObject(), p->GetSpawnPoint(), Quaternion::identity());
        crowd.push_back(o->GetComponent<UnitCreep>());
        crowd.back()->Init(p, i, 0, nullptr);
    }
    Steps(2);
    // Most go back to the pool, a few come out again: each walks on exactly once a step from where it is.
    for (size_t i = 0; i < crowd.size(); ++i) {
        if (i % 4 != 0)
            ObjectPoolManager::Unspawn(&crowd[i]->sceneObject());
    }
    EXPECT_EQ(CreepMovement::Get(g.world).count(), 5);
    std::vector<UnitCreep*> again;
    for (int i = 0; i < 6; ++i) {
        SceneObject* o = ObjectPoolManager::Spawn(&tpl->sceneObject(), {0, 0, 1}, Quaternion::identity());
        again.push_back(o->GetComponent<UnitCreep>());
        again.back()->Init(p, 100 + i, 0, nullptr);
    }
    EXPECT_EQ(CreepMovement::Get(g.world).count(), 11);
    const std::vector<Vector3> before = Positions(crowd);
    const std::vector<Vector3> beforeAgain = Positions(again);
    Steps(1);
    for (size_t i = 0; i < crowd.size(); i += 4)
        EXPECT_NEAR(crowd[i]->transform().position().x - before[i].x, 0.06f, 1e-5f) << i;
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_GT(again[i]->transform().position().x, beforeAgain[i].x) << "came back and walks, " << i;
}

TEST_F(MovementFixture, AWalkersColliderIsFoundWhereItWalkedTo) {
    PathTD* p = Straight({{0, 0, 0}, {10, 0, 0}});
    UnitCreep* c = Walker(p, [](UnitCreep& u) { u.moveSpeed = 10.0f; });
    Physics& physics = Physics::Get(g.world);
    EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.6f).size(), 1u);
    Steps(30); // six metres on
    EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 0.6f).empty()) << "it left its first place";
    EXPECT_EQ(physics.OverlapSphere({6, 0, 0}, 0.6f).size(), 1u) << "and is found where it stands";
    EXPECT_NEAR(c->transform().position().x, 6.0f, 1e-4f);
}

} // namespace
} // namespace vh
