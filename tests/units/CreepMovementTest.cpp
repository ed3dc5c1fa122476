// The creeps' movement pass: where in a fixed step creeps move, which creeps it steps, and that a walker's
// collider follows it.
#include "units/CreepMovement.h"

#include "../waves/WaveFixture.h"
#include "platform/Mathf.h"
#include "platform/physics/Physics.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace vh {
namespace {

using test::WaveFixture;

// Writes down where every creep stands each time its FixedUpdate runs.
class CrowdWatcher : public Component {
public:
    // The tests fill this after the creeps exist. Its order is the order of positions within each
    // entry of seen, so records from different watchers can be compared directly.
    std::vector<UnitCreep*> crowd;
    std::vector<std::vector<Vector3>> seen;
    // Adds one entry per call, so once seen has been cleared, entry k belongs to the k-th step
    // after that.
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
    // Runs after the step's movement, so its entry k should match where the crowd stands at the
    // start of step k + 1.
    void OnAfterFixedUpdate(World&) override {
        std::vector<Vector3>& at = seen.emplace_back();
        for (UnitCreep* c : crowd)
            at.push_back(c->transform().position());
    }
};

struct MovementFixture : WaveFixture {
    void SetUp() override {
        WaveFixture::SetUp();
        // The distances in these tests rest on this length: a creep at the default speed of 3
        // covers 0.06 in a step.
        g.world.time.fixedDeltaTime = 0.02f;
    }
    CrowdWatcher* Watcher() {
        // The object stays dormant until its component is attached, and is woken last. When a test
        // calls this decides where the watcher falls in scene order relative to the creeps.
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
    // The clearing that follows drops whatever was recorded during this first step, so entry k of
    // every watcher lines up with leftAt[k].
    Steps(1); // every watcher has started
    for (CrowdWatcher* w : {first, middle, last})
        w->seen.clear();
    after.seen.clear();

    std::vector<std::vector<Vector3>> leftAt;
    for (int i = 0; i < 30; ++i) {
        // Taken between steps, this is the expected view of every FixedUpdate in the coming step.
        // A creep that moved inside its own hook would be seen one step ahead by the watchers
        // after it in scene order.
        leftAt.push_back(Positions(crowd));
        Steps(1);
    }
    for (int i = 0; i < 30; ++i) {
        const size_t k = static_cast<size_t>(i);
        EXPECT_EQ(first->seen[k], leftAt[k]) << "step " << i;
        EXPECT_EQ(middle->seen[k], leftAt[k]) << "step " << i;
        EXPECT_EQ(last->seen[k], leftAt[k]) << "step " << i;
        // The last step has no later snapshot, so the present positions stand in for it. The
        // conditional yields a temporary in both cases, which the const reference keeps alive for
        // the checks below.
        const std::vector<Vector3>& next = k + 1 < leftAt.size() ? leftAt[k + 1] : Positions(crowd);
        EXPECT_EQ(after.seen[k], next) << "contacts see the step's moves, step " << i;
        // Without this, a crowd that stood still would pass all the equality checks above.
        EXPECT_NE(after.seen[k], leftAt[k]) << "the crowd moved in step " << i;
    }
}

TEST_F(MovementFixture, ACreepIsSteppedOnceAStepWhileItsHooksWouldRunAndNeverOtherwise) {
    PathTD* p = Straight({{0, 0, 0}, {100, 0, 0}});
    const float stepLength = 3.0f * 0.02f; // the default speed over one fixed step
    struct Case {
        const char* what;
        std::function<void(World&, UnitCreep&)> change;
        // Either 3 or 0, as a creep walks in all three steps or in none. An entry left twice in
        // the pass would show as 6 steps' worth.
        float steps;       // fixed steps' worth of walking over three frames
        // Separate from walking because the two can differ: a stunned or destroyed creep stands
        // still while its stagger keeps running down, but a disabled or inactive one does neither.
        bool unitWorkRuns; // its stagger runs down
    };
    // Switching off and on again happens between two steps, so the creep leaves and re-enters the
    // pass without missing one and must still walk exactly 3 * 0.06 = 0.18. The destroyed case
    // sets only the flag; the object stays in the world and its other work goes on.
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
        // One step passes before the baseline is read, so the start of the creep is not counted
        // among the three steps measured.
        Steps(1);
        const float x = c->transform().position().x;
        const float stagger = c->currentHPStagger;
        k.change(g.world, *c);
        Steps(3);
        EXPECT_NEAR(c->transform().position().x - x, k.steps * stepLength, 1e-5f) << k.what;
        // Three steps take 0.06 off the stagger when the unit's work runs; otherwise it must keep
        // its value.
        EXPECT_NEAR(c->currentHPStagger, k.unitWorkRuns ? stagger - 3 * 0.02f : stagger, 1e-6f) << k.what;
        // Each case cleans up after itself and lets a step pass, so that no creep from an earlier
        // case is left when the count is checked after the loop.
        g.world.Destroy(&c->sceneObject());
        Steps(1);
    }
    EXPECT_EQ(CreepMovement::Get(g.world).count(), 0) << "destroyed creeps leave the pass";

    // A creep in a scene outside the list is not updated, as no hook of its scene runs.
    Scene& hidden = g.world.CreateHiddenScene("hidden");
    // Everything is set up as for a normal walker, including Init with a route, so the scene it
    // lives in is the only thing that can hold it at the origin.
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
        // Keeps creeps 0, 4, 8, 12 and 16 and returns the other 15, which leaves holes all through
        // the pass rather than only at its end.
        if (i % 4 != 0)
            ObjectPoolManager::Unspawn(&crowd[i]->sceneObject());
    }
    EXPECT_EQ(CreepMovement::Get(g.world).count(), 5);
    std::vector<UnitCreep*> again;
    for (int i = 0; i < 6; ++i) {
        // Six more come out of the pool, so the count must be 5 + 6 = 11. A creep whose old entry
        // had survived its return would be counted twice.
        SceneObject* o = ObjectPoolManager::Spawn(&tpl->sceneObject(), {0, 0, 1}, Quaternion::identity());
        again.push_back(o->GetComponent<UnitCreep>());
        again.back()->Init(p, 100 + i, 0, nullptr);
    }
    EXPECT_EQ(CreepMovement::Get(g.world).count(), 11);
    // Covers the whole crowd, pooled creeps included, so an index into before means the same creep
    // as in crowd.
    const std::vector<Vector3> before = Positions(crowd);
    const std::vector<Vector3> beforeAgain = Positions(again);
    Steps(1);
    // Only the creeps that never left are checked here. 0.06 is one step's walk at the default
    // speed; being stepped twice would give 0.12, and being lost when the holes were closed would
    // give 0.
    for (size_t i = 0; i < crowd.size(); i += 4)
        EXPECT_NEAR(crowd[i]->transform().position().x - before[i].x, 0.06f, 1e-5f) << i;
    // These start one metre to the side of the route, so only progress along x is asserted and not
    // its exact length.
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_GT(again[i]->transform().position().x, beforeAgain[i].x) << "came back and walks, " << i;
}

TEST_F(MovementFixture, AWalkersColliderIsFoundWhereItWalkedTo) {
    PathTD* p = Straight({{0, 0, 0}, {10, 0, 0}});
    UnitCreep* c = Walker(p, [](UnitCreep& u) { u.moveSpeed = 10.0f; });
    Physics& physics = Physics::Get(g.world);
    // Shows that the collider is found at the start, so the empty result after the walk means it
    // moved and not that it was never there.
    EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 0.6f).size(), 1u);
    // At speed 10 a step covers 0.2, so 30 steps make 6 metres, short of the route's end at 10 and
    // well clear of the first query sphere.
    Steps(30); // six metres on
    EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 0.6f).empty()) << "it left its first place";
    EXPECT_EQ(physics.OverlapSphere({6, 0, 0}, 0.6f).size(), 1u) << "and is found where it stands";
    EXPECT_NEAR(c->transform().position().x, 6.0f, 1e-4f);
}

// Every kind of walker, stepped by the pass with its straight steps side by side and then again one creep at a
// time (each its whole unit step), ends every step on the same bits: position, heading, distance left, place on
// the route, hit points, shield, staggers and aim.
TEST_F(MovementFixture, SideBySideStepsLeaveEveryWalkerOnTheSameBitsAsOneAtATime) {
    // Corners, a climb and a loop, so walkers turn, arrive at points and change sections.
    PathTD* p = Straight({{0, 0, 0}, {7.3f, 0, 0.4f}, {7.9f, 0.5f, 9.1f}, {-3.1f, 0, 12.7f}}, [](PathTD& r) {
        // In 160 steps a default walker covers at most 9.6 metres, enough for the first corner.
        // The fast kind can cover 9.3 * 0.02 * 160 = 29.8, more than the roughly 27.6 of the three
        // legs, so the loop can come into play.
        r.loop = true;
        r.loopPoint = 0;
    });
    // Both functions may be empty. The walk tests during before calling it; author is handed on to
    // Walker as it is.
    struct Kind {
        const char* what;
        std::function<void(UnitCreep&)> author;
        // Called before every step with the step's number and the crowd's first creep.
        std::function<void(World&, UnitCreep&, UnitCreep& other, int)> during;
    };
    // The order matters: the crowd is filled kind by kind for each copy, so a creep's index modulo
    // the number of kinds finds its entry again, both for the calls to during and for the failure
    // message. The first kind has no during, so the creep passed as other is never the one being
    // changed.
    const Kind kinds[] = {
        {"walking", {}, {}},
        {"fast", [](UnitCreep& u) { u.moveSpeed = 9.3f; }, {}},
        {"slowed",
         {},
         [](World&, UnitCreep& u, UnitCreep&, int s) {
             // At 0.02 a step, 0.9 seconds is 45 steps, so the slow both begins and runs out
             // within the walk.
             if (s == 12)
                 u.ApplySlow(Slow(0.37f, 0.9f));
         }},
        {"never turning", [](UnitCreep& u) { u.rotateTowardsDestination = false; }, {}},
        {"turning on the flat", [](UnitCreep& u) { u.rotateTowardsDestinationX = false; }, {}},
        {"turning slowly", [](UnitCreep& u) { u.rotateSpd = 0.7f; }, {}},
        {"standing", [](UnitCreep& u) { u.moveSpeed = 0.0f; }, {}},
        {"stunned a while",
         {},
         [](World&, UnitCreep& u, UnitCreep&, int s) {
             // 0.25 seconds is 12.5 steps, so the stun ends partway through a step instead of on
             // its edge.
             if (s == 9)
                 u.ApplyStun(0.25f);
         }},
        {"destroyed",
         {},
         [](World&, UnitCreep& u, UnitCreep&, int s) {
             if (s == 30)
                 u.destroyed = true;
         }},
        {"disabled, a hole in the pass, and back at its end",
         {},
         [](World&, UnitCreep& u, UnitCreep&, int s) {
             // The creep is away for 25 steps while the others walk on, so the pass has to cope
             // with the gap and later take the creep in at another place.
             if (s == 20)
                 u.SetEnabled(false);
             if (s == 45)
                 u.SetEnabled(true);
         }},
        {"stopping to attack a creep, aiming at it",
         {},
         [](World&, UnitCreep& u, UnitCreep& other, int s) {
             u.type = _CreepType::Offense;
             // Stands for 20 steps and walks for 20 in turn. The target arrives only at step 5, so
             // the first steps run with the stop allowed but nothing to aim at.
             u.stopToAttack = s % 40 < 20;
             u.target = s >= 5 ? &other : nullptr;
         }},
        {"carrying a turret",
         [](UnitCreep& u) {
             // A new turret is made for every creep of this kind, hung under it, so it is carried
             // along while it aims.
             SceneObject* turret = u.world().CreateObject("turret", &u.transform());
             turret->transform().SetLocalPosition({0, 0.5f, 0});
             u.turretObject = &turret->transform();
         },
         {}},
        {"regenerating behind a shield",
         [](UnitCreep& u) {
             u.HPRegenRate = 0.3f;
             u.HPStaggerDuration = 0.4f;
             u.defaultShield = 2.0f;
             u.shieldRegenRate = 0.7f;
         },
         [](World&, UnitCreep& u, UnitCreep&, int s) {
             // Happens at steps 10, 60 and 110. Setting the stagger to its full 0.4 seconds holds
             // regeneration back for about 20 steps, so each round goes through both waiting and
             // regenerating.
             if (s % 50 == 10) {
                 u.HP = 0.5f * u.HP;
                 u.shield = 0.25f;
                 u.currentHPStagger = u.HPStaggerDuration;
             }
         }},
        {"gaining a regeneration buff",
         {},
         [](World&, UnitCreep& u, UnitCreep&, int s) {
             // The hit points drop one step before the buff arrives, so there is something to
             // restore; the buff ends at step 70, so the change back is compared as well.
             if (s == 15)
                 u.HP = 3.0f;
             if (s == 16)
                 u.regenHPBuff = 0.45f;
             if (s == 70)
                 u.regenHPBuff = 0.0f;
         }},
        {"gaining a target mid-walk and losing it",
         {},
         [](World&, UnitCreep& u, UnitCreep& other, int s) {
             if (s == 18)
                 u.target = &other;
             if (s == 66)
                 u.target = nullptr;
         }},
        {"turned by a route change",
         {},
         [](World&, UnitCreep& u, UnitCreep&, int s) {
             if (s == 33) {
                 // The creep gets new points in the middle of a section, and the index goes back
                 // to 0 so that it heads for the first of them, not for wherever it was in the old
                 // list.
                 u.SetSubPath({{1.5f, 0, 6.0f}, {-2.0f, 0, 3.0f}});
                 u.subWaypointID = 0;
             }
         }},
        {"nudged and turned from outside, by a hair and by more",
         {},
         [](World&, UnitCreep& u, UnitCreep&, int s) {
             // A hair is less than the comparisons of place and heading tell apart: the creep walks straight on.
             Transform& t = u.transform();
             if (s == 14 || s == 90)
                 t.SetPosition(t.position() + Vector3{2e-6f, 0, -1e-6f});
             if (s == 22 || s == 95)
                 t.SetRotation(t.rotation() * Quaternion::Euler(0, 0.02f, 0));
             if (s == 60)
                 t.SetRotation(t.rotation() * Quaternion::Euler(0, 25.0f, 0));
             // 0.3 is several steps' worth of walking, so the creep's heading and remaining
             // distance have to be worked out anew.
             if (s == 120)
                 t.SetPosition(t.position() + Vector3{0.3f, 0, 0.2f});
         }},
        {"leaving play and coming back, as a pooled creep does",
         {},
         [p](World& w, UnitCreep& u, UnitCreep&, int s) {
             if (s == 25)
                 w.SetActive(u.sceneObject(), false);
             if (s == 38) {
                 // The creep is moved while it is inactive, then woken, and only then given its
                 // route again. Anything remembered from before step 25 would send it off from the
                 // wrong place.
                 u.transform().SetPosition({0.4f, 0, -0.3f});
                 w.SetActive(u.sceneObject(), true);
                 u.Init(p, 7, 0, nullptr);
             }
         }},
    };
    constexpr int kCopies = 3; // 18 kinds three times: groups that do not fill the lanes
    constexpr int kSteps = 160;
    // Must equal what the walk stores per creep and step: 12 floats and 2 packed integers. If a
    // value is added there and not here, the failure message names the wrong creep and value.
    constexpr size_t kValues = 14; // compared per creep and step

    struct Seen {
        std::vector<uint32_t> bits;
        long sideBySide = 0;
    };
    // Comparing bits allows no tolerance: a difference in the last place fails at once, before
    // later steps can make it grow.
    auto bitsOf = [](float f) { return Mathf::FloatBits(f); };
    auto walk = [&](bool sideBySide) {
        CreepMovement& pass = CreepMovement::Get(g.world);
        pass.SetSideBySide(sideBySide);
        g.world.random.Seed(5); // both walks draw the same numbers
        // The counter belongs to the pass and runs on through both walks, so only the difference
        // counts for this one.
        const long movesBefore = pass.sideBySideMoves();
        SceneObject* holder = g.world.CreateObject("holder");
        holder->transform().SetPosition({0.25f, 0, -0.5f});
        std::vector<UnitCreep*> crowd;
        for (int copy = 0; copy < kCopies; ++copy) {
            for (const Kind& k : kinds) {
                const float n = static_cast<float>(crowd.size());
                UnitCreep* c = Walker(p, k.author);
                // Each its own offset and starting point, so they stand apart and reach corners at other steps.
                c->pathDynamicOffset = {0.03f * n, 0.0f, -0.02f * n};
                // Set after Walker has placed the creep. Since n is the running index, copies of
                // the same kind differ too: creep 0 starts at x = 0 and creep 18, the next of its
                // kind, at 1.98.
                c->transform().SetPosition({0.11f * n, 0.0f, -0.02f * n});
                crowd.push_back(c);
            }
        }
        // And one hanging under another object.
        SceneObject* o = g.world.CreateObject("walker", &holder->transform(), Creation::Dormant);
        // Its parent is away from the origin, so local and world positions differ, and a step that
        // mixed them up would put it in the wrong place. It has to be added last, because the loop
        // over kinds leaves out the crowd's final entry.
        UnitCreep* hung = o->AddComponent<UnitCreep>();
        hung->stats = {UnitStat{}};
        g.world.Wake(*o);
        hung->Init(p, 0, 0, nullptr);
        crowd.push_back(hung);

        Seen seen;
        for (int s = 0; s < kSteps; ++s) {
            for (size_t i = 0; i + 1 < crowd.size(); ++i) {
                if (const Kind& k = kinds[i % std::size(kinds)]; k.during)
                    k.during(g.world, *crowd[i], *crowd[0], s);
            }
            // All changes for a step are made before it runs, in the same crowd order in both
            // walks, so the way of stepping is the only difference between them.
            Steps(1);
            for (UnitCreep* c : crowd) {
                const Vector3 at = c->transform().position();
                const Quaternion q = c->transform().rotation();
                for (float f : {at.x, at.y, at.z, q.x, q.y, q.z, q.w, c->distFromDestination, c->HP, c->shield,
                                c->currentHPStagger, c->currentShieldStagger})
                    seen.bits.push_back(bitsOf(f));
                // Packs both indices into one value, which stays unambiguous while subWaypointID
                // is below 1000.
                seen.bits.push_back(static_cast<uint32_t>(c->waypointID * 1000 + c->subWaypointID));
                seen.bits.push_back(c->targetInLOS ? 1u : 0u);
            }
        }
        seen.sideBySide = pass.sideBySideMoves() - movesBefore;
        // Clears the world and lets a step pass, so the second walk does not start with creeps
        // from the first in the pass.
        for (UnitCreep* c : crowd)
            g.world.Destroy(&c->sceneObject());
        g.world.Destroy(holder);
        Steps(1);
        return seen;
    };

    const Seen oneAtATime = walk(false);
    const Seen sideBySide = walk(true);
    // Proves that the switch took effect; otherwise both walks could have used the lanes and would
    // agree trivially.
    EXPECT_EQ(oneAtATime.sideBySide, 0);
    // Most steps are straight ones; the test means nothing unless the lanes were used.
    EXPECT_GT(sideBySide.sideBySide, kSteps * 12);
    ASSERT_EQ(sideBySide.bits.size(), oneAtATime.bits.size());
    // 55 creeps with 14 values make 770 per step. Index 771, for example, is step 1, creep 0,
    // value 1, which is its y. The hung creep has index 54 and is therefore reported under the
    // first kind's name.
    const size_t perStep = oneAtATime.bits.size() / kSteps;
    for (size_t i = 0; i < oneAtATime.bits.size(); ++i) {
        if (sideBySide.bits[i] != oneAtATime.bits[i]) {
            ADD_FAILURE() << "step " << i / perStep << ", creep " << (i % perStep) / kValues << " ("
                          << kinds[((i % perStep) / kValues) % std::size(kinds)].what << "), value " << i % kValues;
            // Only the first difference is reported, as later ones mostly follow from it and would
            // bury the step where the walks parted.
            break;
        }
    }
}

} // namespace
} // namespace vh
