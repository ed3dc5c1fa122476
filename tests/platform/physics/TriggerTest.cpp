// Trigger contacts after each fixed step: one OnTriggerEnter per new overlap on every component of both objects,
// in entry order, and none between layers whose collisions are switched off.
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/physics/PhysicsTestSupport.h"

#include <algorithm>
#include <set>

namespace vh {
namespace {

using test::PhysicsFixture;
using Journal = std::vector<std::string>;

// Writes "<own object>|<tag><other object>" for each contact it is told of.
class TriggerLog : public Component {
public:
    // Stays silent while null. The log keeps only this pointer, so the journal it points to must
    // still exist whenever a contact is reported.
    Journal* journal = nullptr;
    // Tells apart two logs on one object: with "again:" the second log on the ball writes
    // "ball|again:t1" where the first writes "ball|t1".
    std::string tag;
    void OnTriggerEnter(Collider& other) override {
        if (journal)
            journal->push_back(sceneObject().name + "|" + tag + other.sceneObject().name);
    }
};

// Every log placed through the fixture appends to one journal, so the order of its lines is the
// order of the calls across all objects, not just within one.
class TriggerTest : public PhysicsFixture {
protected:
    // One fixed step per frame.
    void Step() { world.RunFrames(1, 0.02); }

    // Place returns a type that depends on T, hence the extra "template" before AddComponent:
    // without it the "<" would parse as less-than.
    template <typename T> T* PlaceLogged(const std::string& name, Vector3 position, int layer = 0) {
        T* collider = Place<T>(name, position, layer);
        auto* log = collider->sceneObject().template AddComponent<TriggerLog>();
        log->journal = &journal;
        return collider;
    }

    // Swapping hands over the lines and leaves the journal empty, so each expectation covers only
    // the steps since the last Take. The journal object itself stays put, which keeps the pointers
    // held by the logs valid.
    Journal Take() {
        Journal out;
        out.swap(journal);
        return out;
    }

    Journal journal;
};

TEST_F(TriggerTest, EnterFiresOncePerNewOverlap) {
    SphereCollider* zone = PlaceLogged<SphereCollider>("zone", {0, 0, 0});
    zone->SetIsTrigger(true);
    SphereCollider* ball = PlaceLogged<SphereCollider>("ball", {5, 0, 0});
    // The zone was placed first, so its line comes first in the pair, whichever object moved.
    const Journal both = {"zone|ball", "ball|zone"};
    struct StepCase {
        float ballX;
        Journal expected;
    };
    // The rows build on each other, since a call depends on whether the pair overlapped in the
    // step before. At 0.5 nothing is told because 1.0 already was; 0.9 is told only because 1.001
    // came between.
    const StepCase steps[] = {
        {5.0f, {}},   // apart
        {1.0f, both}, // touching at exactly the summed radii
        {0.5f, {}},   // still overlapping
        {0.0f, {}},   // deeper
        {1.001f, {}}, // just apart again
        {0.9f, both}, // meets again
        {0.9f, {}},
    };
    int index = 0;
    for (const StepCase& s : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        ball->transform().SetPosition({s.ballX, 0, 0});
        Step();
        EXPECT_EQ(Take(), s.expected);
    }
}

TEST_F(TriggerTest, SwitchingTriggerOnAndOffInTheWorldTakesEffectAtTheNextStep) {
    SphereCollider* zone = PlaceLogged<SphereCollider>("zone", {0, 0, 0});
    SphereCollider* ball = PlaceLogged<SphereCollider>("ball", {0.5f, 0, 0});
    const Journal both = {"zone|ball", "ball|zone"};
    struct StepCase {
        bool zoneTrigger;
        bool ballTrigger;
        Journal expected;
    };
    // Neither sphere moves here; only the flags change, so each result comes from the row before
    // it. The order of the rows matters: {false, true} gives nothing after {true, true} but both
    // calls after {false, false}.
    const StepCase steps[] = {
        {false, false, {}},  // two solids overlapping: nothing
        {true, false, both}, // the zone becomes a trigger: the overlap is new to it
        {true, true, {}},    // both triggers: still the same contact, told once
        {false, true, {}},   // the ball alone keeps it
        {false, false, {}},  // no trigger left: the contact ends
        {false, true, both}, // and starts anew
    };
    int index = 0;
    for (const StepCase& s : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        // Both flags are set before the step, so the step sees only the finished combination and
        // not the state between the two calls.
        zone->SetIsTrigger(s.zoneTrigger);
        ball->SetIsTrigger(s.ballTrigger);
        Step();
        EXPECT_EQ(Take(), s.expected);
    }
}

TEST_F(TriggerTest, NoContactWithoutATriggerOrBetweenIgnoredLayers) {
    PlaceLogged<SphereCollider>("solid a", {0, 0, 0});
    PlaceLogged<SphereCollider>("solid b", {0.5f, 0, 0});
    Step();
    EXPECT_TRUE(Take().empty());

    // Placed 20 units away from the two solids, so only the new objects can meet. The shot is the
    // only trigger among them, so a pair without it, such as creep and other shot, could not
    // report even if the layers allowed it.
    SphereCollider* shot = PlaceLogged<SphereCollider>("shot", {20, 0, 0}, 28);
    shot->SetIsTrigger(true);
    PlaceLogged<BoxCollider>("creep", {20.5f, 0, 0}, 31);
    PlaceLogged<SphereCollider>("other shot", {19.5f, 0, 0}, 28);
    physics->IgnoreLayerCollision(28, 31);
    physics->IgnoreLayerCollision(28, 28);
    // Set as 28 and 31 but read as 31 and 28: the setting belongs to the pair of layers, whichever
    // is named first. A layer can also ignore itself, as 28 does.
    EXPECT_TRUE(physics->GetIgnoreLayerCollision(31, 28));
    EXPECT_TRUE(physics->GetIgnoreLayerCollision(28, 28));
    EXPECT_FALSE(physics->GetIgnoreLayerCollision(28, 30));
    Step();
    Step();
    EXPECT_TRUE(Take().empty());

    // Switching collisions back on while they overlap counts as meeting.
    physics->IgnoreLayerCollision(28, 31, false);
    EXPECT_FALSE(physics->GetIgnoreLayerCollision(28, 31));
    Step();
    // The other shot still overlaps the shot but stays out of the journal, because 28 against 28
    // is still ignored. Only the 28 and 31 pair was switched back on.
    EXPECT_EQ(Take(), (Journal{"shot|creep", "creep|shot"}));
    Step();
    EXPECT_TRUE(Take().empty());

    // The capture has to exist before the bad call so that it sees the message. Layer 32 is one
    // past the last valid index.
    LogCapture logs;
    physics->IgnoreLayerCollision(3, 32);
    EXPECT_TRUE(logs.Contains("IgnoreLayerCollision: layers must be 0 to 31, got 3 and 32"));
}

TEST_F(TriggerTest, EveryComponentOfBothObjectsInEntryOrder) {
    // The solid entered first, then three triggers: calls follow entry order of each pair.
    SphereCollider* ball = PlaceLogged<SphereCollider>("ball", {0, 0, 0});
    // A second log on the same object, added by hand, so its journal has to be set here too;
    // otherwise it would stay silent.
    auto* second = ball->sceneObject().AddComponent<TriggerLog>();
    second->journal = &journal;
    second->tag = "again:";
    for (const char* name : {"t1", "t2", "t3"}) {
        BoxCollider* t = PlaceLogged<BoxCollider>(name, {30, 0, 0});
        t->SetIsTrigger(true);
    }
    // Lets the triggers report each other while they are far from the ball. Those pairs then count
    // as known and add nothing to the journal when all three move together later.
    Step();
    // The triggers lie on one another: they meet first.
    EXPECT_EQ(Take(), (Journal{"t1|t2", "t2|t1", "t1|t3", "t3|t1", "t2|t3", "t3|t2"}));
    // Bring them to the ball in reverse, all in the same step.
    for (const char* name : {"t3", "t2", "t1"})
        world.FindObject(name)->transform().SetPosition({0.9f, 0, 0});
    Step();
    // Three pairs with three calls each. Within a pair the ball comes first, as it entered first,
    // and both its logs run in the order they were added before the trigger's own. The pairs run
    // t1, t2, t3 although the objects were moved in reverse.
    const Journal expected = {"ball|t1", "ball|again:t1", "t1|ball",       "ball|t2", "ball|again:t2",
                              "t2|ball", "ball|t3",       "ball|again:t3", "t3|ball"};
    EXPECT_EQ(Take(), expected);
}

TEST_F(TriggerTest, LeavingTheWorldEndsTheContact) {
    SphereCollider* zone = PlaceLogged<SphereCollider>("zone", {0, 0, 0});
    zone->SetIsTrigger(true);
    PlaceLogged<CapsuleCollider>("walker", {0.5f, 0, 0});
    Step();
    EXPECT_EQ(Take().size(), 2u);
    // The step taken while the zone is disabled makes no call but ends the contact, so enabling it
    // again counts as a new meeting. The zone now enters after the walker, which is why the
    // walker's line comes first below.
    zone->SetEnabled(false);
    Step();
    zone->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Journal{"walker|zone", "zone|walker"}));
    // The same round trip through the object instead of the collider, with the same outcome.
    zone->sceneObject().SetActive(false);
    Step();
    zone->sceneObject().SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Journal{"walker|zone", "zone|walker"}));
}

// A trigger that switches itself off on its first contact, as a shot returning to its pool does.
class OneShot : public Component {
public:
    int hits = 0;
    void OnTriggerEnter(Collider&) override {
        ++hits;
        // Runs while the step is still handing out contacts, so the remaining pairs of this object
        // must be dropped in the middle of the work.
        sceneObject().SetActive(false);
    }
};

TEST_F(TriggerTest, AHandlerThatDeactivatesStopsFurtherContacts) {
    PlaceLogged<SphereCollider>("creep a", {0, 0, 0});
    PlaceLogged<SphereCollider>("creep b", {0, 0, 0.4f});
    // Placed without a log, so OneShot is the only listener on the shot and the journal holds the
    // creeps' lines alone.
    SphereCollider* shot = Place<SphereCollider>("shot", {20, 0, 0});
    shot->SetIsTrigger(true);
    auto* once = shot->sceneObject().AddComponent<OneShot>();
    Step();
    // Midway between the creeps, 0.2 from each, so the shot meets both in the same step. The pair
    // with creep a is told first, and OneShot then switches the shot off before creep b's turn.
    shot->transform().SetPosition({0, 0, 0.2f});
    Step();
    EXPECT_EQ(once->hits, 1);
    // Only the first creep saw the shot before it went away.
    EXPECT_EQ(Take(), (Journal{"creep a|shot"}));
}

TEST_F(TriggerTest, ShapePairsTouchExactly) {
    struct PairCase {
        const char* name;
        std::function<Collider*(SceneObject&)> a, b;
        Vector3 bPosition;
        Vector3 bEuler;
        bool overlap;
    };
    // The size is captured by value because the returned lambda outlives this call; a reference to
    // the parameter would dangle.
    auto box = [](Vector3 size) {
        return [=](SceneObject& o) -> Collider* {
            auto* c = o.AddComponent<BoxCollider>();
            c->SetSize(size);
            return c;
        };
    };
    auto capsule = [](int dir) {
        return [=](SceneObject& o) -> Collider* {
            auto* c = o.AddComponent<CapsuleCollider>();
            c->SetDirection(dir);
            return c;
        };
    };
    auto sphere = [](SceneObject& o) -> Collider* { return o.AddComponent<SphereCollider>(); };
    // Distances sit just either side of contact. A box of size 2 turned by 45 degrees reaches
    // 1.414 along x, plus 1 for the other box gives 2.414: 2.40 touches, 2.42 does not. A sphere
    // of radius 0.5 at 1.28 on each axis is 0.28 * 1.732 = 0.485 from the corner and touches; at
    // 1.3 it is 0.52 away and does not.
    const PairCase cases[] = {
        {"box faces touching", box({2, 2, 2}), box({2, 2, 2}), {2, 0, 0}, {}, true},
        {"box faces apart", box({2, 2, 2}), box({2, 2, 2}), {2.001f, 0, 0}, {}, false},
        {"turned box corner into face", box({2, 2, 2}), box({2, 2, 2}), {2.40f, 0, 0}, {0, 45, 0}, true},
        {"turned box corner short of face", box({2, 2, 2}), box({2, 2, 2}), {2.42f, 0, 0}, {0, 45, 0}, false},
        {"box edges crossed, apart", box({2, 2, 2}), box({2, 2, 2}), {2.01f, 2.01f, 0}, {45, 0, 0}, false},
        {"capsules side by side touching", capsule(1), capsule(1), {1, 0, 0}, {}, true},
        {"capsules side by side apart", capsule(1), capsule(1), {1.001f, 0, 0}, {}, false},
        {"capsules end to end touching", capsule(1), capsule(1), {0, 2, 0}, {}, true},
        {"capsules crossed apart", capsule(1), capsule(0), {0, 0, 1.001f}, {}, false},
        {"capsule cap on box face", box({2, 2, 2}), capsule(1), {0, 2, 0}, {}, true},
        {"capsule cap above box face", box({2, 2, 2}), capsule(1), {0, 2.001f, 0}, {}, false},
        {"capsule side on box edge", box({2, 2, 2}), capsule(2), {1.3f, 1.3f, 0}, {}, true},
        {"capsule side off box edge", box({2, 2, 2}), capsule(2), {1.36f, 1.36f, 0}, {}, false},
        {"capsule through box", box({2, 2, 2}), capsule(0), {0, 0, 0}, {}, true},
        {"sphere on box corner", box({2, 2, 2}), sphere, {1.28f, 1.28f, 1.28f}, {}, true},
        {"sphere off box corner", box({2, 2, 2}), sphere, {1.3f, 1.3f, 1.3f}, {}, false},
        {"sphere beside capsule cap", capsule(1), sphere, {0.8f, 1.4f, 0}, {}, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no remembered contact or leftover collider can affect the
        // next one.
        World w;
        w.CreateScene("Pair");
        w.time.fixedDeltaTime = 0.02f;
        SceneObject* a = w.CreateObject("a");
        c.a(*a)->SetIsTrigger(true);
        SceneObject* b = w.CreateObject("b");
        b->transform().SetPosition(c.bPosition);
        b->transform().SetEulerAngles(c.bEuler);
        c.b(*b);
        Journal j;
        // Only b carries a log, so an overlap gives one line rather than two.
        auto* log = b->AddComponent<TriggerLog>();
        log->journal = &j;
        w.RunFrames(1, 0.02);
        EXPECT_EQ(j.size(), c.overlap ? 1u : 0u);
    }
}

// Over random motion, the contacts reported must be exactly the new overlaps a walk over every pair finds.
TEST_F(TriggerTest, MatchesAWalkOverEveryPair) {
    // The fixed seed repeats the same motion on every run, so a failing step can be reproduced.
    Random random(99);
    std::vector<Collider*> all;
    for (int i = 0; i < 120; ++i) {
        SceneObject* o = world.CreateObject("c" + std::to_string(i));
        o->transform().SetPosition({random.Range(-15.0f, 15.0f), 0, random.Range(-15.0f, 15.0f)});
        Collider* c = nullptr;
        int kind = random.Range(0, 3);
        if (kind == 0)
            c = o->AddComponent<SphereCollider>();
        else if (kind == 1)
            c = o->AddComponent<BoxCollider>();
        else
            c = o->AddComponent<CapsuleCollider>();
        c->SetIsTrigger(random.Range(0, 3) == 0);
        auto* log = o->AddComponent<TriggerLog>();
        log->journal = &journal;
        all.push_back(c);
    }
    // Overlapping pairs of the previous step as indices into all, smaller index first, so each
    // pair has one key.
    std::set<std::pair<int, int>> before;
    int contacts = 0;
    for (int step = 0; step < 60; ++step) {
        for (Collider* c : all) {
            Vector3 p = c->transform().position();
            c->transform().SetPosition(p + Vector3{random.Range(-0.6f, 0.6f), 0, random.Range(-0.6f, 0.6f)});
            c->transform().Rotate({0, random.Range(0.0f, 30.0f), 0});
        }
        Step();
        std::set<std::pair<int, int>> now;
        // A multiset ignores the order of the calls but still catches one made twice, which a
        // plain set would hide.
        std::multiset<std::string> expected;
        for (size_t i = 0; i < all.size(); ++i) {
            // Starting at i + 1 visits each pair once: 120 objects give 7140 pairs a step.
            for (size_t j = i + 1; j < all.size(); ++j) {
                if (!all[i]->isTrigger() && !all[j]->isTrigger())
                    continue;
                if (!geom::Overlaps(all[i]->worldShape(), all[j]->worldShape()))
                    continue;
                now.insert({static_cast<int>(i), static_cast<int>(j)});
                if (!before.count({static_cast<int>(i), static_cast<int>(j)})) {
                    const std::string& a = all[i]->sceneObject().name;
                    const std::string& b = all[j]->sceneObject().name;
                    expected.insert(a + "|" + b);
                    expected.insert(b + "|" + a);
                }
            }
        }
        Journal got = Take();
        contacts += static_cast<int>(got.size());
        ASSERT_EQ(std::multiset<std::string>(got.begin(), got.end()), expected) << "step " << step;
        // Replaced, not merged: a pair that parted drops out and is expected again when it next
        // meets.
        before = now;
    }
    // Guards against an empty pass, since two empty journals would also compare equal.
    EXPECT_GT(contacts, 50); // the motion really made contacts
}

} // namespace
} // namespace vh
