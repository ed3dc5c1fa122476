// Lifecycle order of objects and components through the frame loop.
#include "platform/World.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vh {
namespace {

using Journal = std::vector<std::string>;

// Writes every hook it receives into a journal as "<object>.<hook>".
class Recorder : public Component {
public:
    // Tests set this after AddComponent returns. On an object that is already awake, Awake and
    // OnEnable have run by then and go unrecorded, so journals from this class begin at Start.
    Journal* journal = nullptr;
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    void Log(const char* hook) {
        // A null journal makes the component silent, which lets the query tests use it without
        // setting one.
        if (journal)
            journal->push_back(sceneObject().name + "." + hook);
    }
};

// Journal pointer must be set before Awake; a static one is simplest for creation-time hooks.
Journal* g_journal = nullptr;
// It has no FixedUpdate or LateUpdate override, so tests built on it expect no such entries even
// though StepFrame runs the whole frame.
class EarlyRecorder : public Component {
public:
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    // The world outlives the test body and tears its objects down after the journal is gone.
    void Log(const char* hook) {
        if (g_journal)
            g_journal->push_back(sceneObject().name + "." + hook);
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to be set before a test adds its first EarlyRecorder, because creation hooks
        // can fire inside AddComponent.
        g_journal = &journal;
        world.CreateScene("Test");
        // The step is pinned here because the fixed-step test works out its step counts from 0.02.
        world.time.fixedDeltaTime = 0.02f;
    }
    // TearDown runs before the fixture's members are destroyed, so the hooks fired while the world
    // goes down find a null pointer and write nothing.
    void TearDown() override { g_journal = nullptr; }
    // Swapping leaves the journal empty, so each expectation covers only the hooks since the
    // previous call. The vector object itself stays in place, so pointers to it remain valid.
    Journal Take() {
        Journal j;
        j.swap(journal);
        return j;
    }
    // Declared before the world and therefore destroyed after it. Recorder components keep a raw
    // pointer to this vector, and hooks they log while the world is torn down still need it alive.
    Journal journal;
    World world;
};

TEST_F(LifecycleTest, DormantTreeWakesDepthFirstBeforeAnyStart) {
    SceneObject* root = world.CreateObject("root", nullptr, Creation::Dormant);
    root->AddComponent<EarlyRecorder>();
    // No Dormant argument is given, yet the child stays asleep because its parent is dormant; it
    // wakes together with the root.
    SceneObject* child = world.CreateObject("child", &root->transform());
    child->AddComponent<EarlyRecorder>();
    child->AddComponent<EarlyRecorder>();
    SceneObject* sibling = world.CreateObject("sibling", nullptr, Creation::Dormant);
    sibling->AddComponent<EarlyRecorder>();
    EXPECT_TRUE(journal.empty()) << "nothing wakes while a tree is dormant";

    // Waking pairs Awake with OnEnable for each component in turn, parent before child, rather
    // than running all Awakes first.
    world.Wake(*root);
    world.Wake(*sibling);
    EXPECT_EQ(Take(), (Journal{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable", "child.Awake",
                               "child.OnEnable", "sibling.Awake", "sibling.OnEnable"}));

    // All pending Starts run as one pass before the first Update, so sibling.Start comes ahead of
    // root.Update.
    world.StepFrame(0.01);
    EXPECT_EQ(Take(), (Journal{"root.Start", "child.Start", "child.Start", "sibling.Start", "root.Update",
                               "child.Update", "child.Update", "sibling.Update"}));
}

TEST_F(LifecycleTest, CreatedInactiveWakesOnFirstActivation) {
    SceneObject* o = world.CreateObject("o", nullptr, Creation::Dormant);
    o->SetActive(false);
    o->AddComponent<EarlyRecorder>();
    // Waking an inactive object runs no hooks, and the frame after it finds nothing to start or
    // update. The first Awake is still owed.
    world.Wake(*o);
    world.StepFrame(0.01);
    EXPECT_TRUE(Take().empty()) << "an inactive object is not woken";

    // Activation runs the owed Awake and OnEnable inside the call itself, before any frame is
    // stepped. Start waits for the next frame.
    o->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"o.Awake", "o.OnEnable"}));
    world.StepFrame(0.01);
    EXPECT_EQ(Take(), (Journal{"o.Start", "o.Update"}));

    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"o.OnDisable", "o.OnEnable"})) << "Awake and Start run once";
}

TEST_F(LifecycleTest, DeactivateDuringUpdateStopsLaterUpdatesOfThatObject) {
    // "a" deactivates "b" from its Update; b comes later in scene order and must not update this frame.
    struct Deactivator : Component {
        // Filled in after AddComponent returns, which is early enough because Update first runs in
        // StepFrame.
        SceneObject* victim = nullptr;
        void Update() override {
            g_journal->push_back("a.Update");
            victim->SetActive(false);
        }
    };
    SceneObject* a = world.CreateObject("a");
    SceneObject* b = world.CreateObject("b");
    a->AddComponent<Deactivator>()->victim = b;
    b->AddComponent<EarlyRecorder>();
    // Drops the Awake and OnEnable entries that b logged on creation.
    Take();
    world.StepFrame(0.01);
    // b.Start is present because Starts run before every Update. OnDisable is logged from within
    // SetActive, and b's own Update, due later in the same pass, is skipped.
    EXPECT_EQ(Take(), (Journal{"b.Start", "a.Update", "b.OnDisable"}));
    world.StepFrame(0.01);
    // a deactivates b again, but b is already inactive, so there is no second OnDisable.
    EXPECT_EQ(Take(), (Journal{"a.Update"}));
}

TEST_F(LifecycleTest, DestroyWithDelayTakesEffectAtEndOfDueFrame) {
    SceneObject* o = world.CreateObject("o");
    o->AddComponent<EarlyRecorder>();
    SceneObject* child = world.CreateObject("c", &o->transform());
    child->AddComponent<EarlyRecorder>();
    // These handles turn false once their object is destroyed, so they can be tested afterwards
    // where a raw pointer would dangle.
    Ref<SceneObject> handle(o);
    Ref<SceneObject> childHandle(child);
    // This frame brings the time to 0.1 and gets both Starts out of the way, so the journals below
    // hold only updates and teardown.
    world.StepFrame(0.1);
    Take();

    world.Destroy(o, 0.25f);
    world.StepFrame(0.1); // t = 0.2
    world.StepFrame(0.1); // t = 0.3: not yet due (0.1 + 0.25 = 0.35)
    EXPECT_TRUE(handle);
    EXPECT_EQ(Take(), (Journal{"o.Update", "c.Update", "o.Update", "c.Update"}));

    world.StepFrame(0.1); // t = 0.4: due; the object still updates this frame, then goes
    // Teardown makes two passes over the tree: every OnDisable first, parent before child, then
    // every OnDestroy in the same order. The child goes with its parent without a Destroy call of
    // its own.
    EXPECT_EQ(Take(), (Journal{"o.Update", "c.Update", "o.OnDisable", "c.OnDisable", "o.OnDestroy", "c.OnDestroy"}));
    EXPECT_FALSE(handle);
    EXPECT_FALSE(childHandle);
    EXPECT_EQ(world.ObjectCount(), 0);
}

TEST_F(LifecycleTest, InstantiateDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        // Without this flag each Update would create another object, and the second frame would
        // log more than one.
        bool done = false;
        void Update() override {
            g_journal->push_back("spawner.Update");
            if (done)
                return;
            done = true;
            // The new object is not dormant, so Awake and OnEnable run inside this call, in the
            // middle of the update pass. Its first Update is held back until its Start has run at
            // the head of the next frame.
            world().CreateObject("new")->AddComponent<EarlyRecorder>();
        }
    };
    world.CreateObject("spawner")->AddComponent<Spawner>();
    world.StepFrame(0.01);
    EXPECT_EQ(Take(), (Journal{"spawner.Update", "new.Awake", "new.OnEnable"}));
    world.StepFrame(0.01);
    EXPECT_EQ(Take(), (Journal{"new.Start", "spawner.Update", "new.Update"}));
}

TEST_F(LifecycleTest, FrameOrderFixedStepsThenUpdateThenLate) {
    SceneObject* o = world.CreateObject("o");
    auto* r = o->AddComponent<Recorder>();
    r->journal = &journal;
    // Two steps use up 0.04 s and the remaining 0.005 s carries over. Together with the next
    // frame's 0.015 s it makes up one more step.
    world.StepFrame(0.045); // 0.045 s of game time holds two 0.02 s steps
    EXPECT_EQ(Take(), (Journal{"o.Start", "o.FixedUpdate", "o.FixedUpdate", "o.Update", "o.LateUpdate"}));
    world.StepFrame(0.015); // 0.06 total: the third step falls due
    EXPECT_EQ(Take(), (Journal{"o.FixedUpdate", "o.Update", "o.LateUpdate"}));
    // Scaled time stands still, so no fixed step comes due, but Update and LateUpdate still run
    // once per frame.
    world.time.timeScale = 0.0f;
    world.StepFrame(0.5);
    EXPECT_EQ(Take(), (Journal{"o.Update", "o.LateUpdate"})) << "no fixed step at time scale 0";
}

TEST_F(LifecycleTest, LongFrameCountsAtMostMaximumDeltaTime) {
    // Game time advances by the cap of a third of a second, while unscaled time takes the full
    // five. The cap is not set in the fixture, so this also pins its default.
    world.StepFrame(5.0);
    EXPECT_FLOAT_EQ(world.time.time, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(world.time.unscaledTime, 5.0f);
}

TEST_F(LifecycleTest, DontDestroyOnLoadSurvivesSceneUnload) {
    // Kept by reference so that this scene can still be named for unloading after another one has
    // been created.
    Scene& first = *world.activeScene();
    SceneObject* keep = world.CreateObject("keep");
    keep->AddComponent<EarlyRecorder>();
    SceneObject* gone = world.CreateObject("gone");
    gone->AddComponent<EarlyRecorder>();
    world.DontDestroyOnLoad(keep);
    Ref<SceneObject> keepRef(keep), goneRef(gone);
    // Clears everything logged so far, so the next expectation holds only what the unload itself
    // causes.
    Take();
    world.CreateScene("Next");
    world.UnloadScene(first);
    // The unload runs OnDisable and OnDestroy before it returns; no frame has to be stepped for
    // goneRef to turn false.
    EXPECT_EQ(Take(), (Journal{"gone.OnDisable", "gone.OnDestroy"}));
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(goneRef);
    EXPECT_EQ(world.FindObject("keep"), keep);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateAndStartsWhenEnabled) {
    SceneObject* o = world.CreateObject("o", nullptr, Creation::Dormant);
    auto* r = o->AddComponent<EarlyRecorder>();
    // Disabling the component does not hold back Awake when the object wakes; it holds back
    // OnEnable, Start and the updates.
    r->SetEnabled(false);
    world.Wake(*o);
    world.StepFrame(0.01);
    EXPECT_EQ(Take(), (Journal{"o.Awake"}));
    // Start is still owed from the waking and runs in the next frame, ahead of the first Update.
    r->SetEnabled(true);
    world.StepFrame(0.01);
    EXPECT_EQ(Take(), (Journal{"o.OnEnable", "o.Start", "o.Update"}));
}

TEST_F(LifecycleTest, SceneQueriesFollowSceneOrderAndActivity) {
    SceneObject* a = world.CreateObject("a");
    SceneObject* b = world.CreateObject("b", &a->transform());
    SceneObject* c = world.CreateObject("c");
    auto* ra = a->AddComponent<Recorder>();
    auto* rb = b->AddComponent<Recorder>();
    auto* rc = c->AddComponent<Recorder>();
    c->tag = "Enemy";
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{ra, rb, rc}));
    // Detaching puts b behind the existing roots, not back where it was under a, so c now comes
    // before it.
    b->transform().SetParent(nullptr);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{ra, rc, rb}));
    c->SetActive(false);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{ra, rb}));
    // Passing true brings inactive objects into the result, so c counts again.
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 3u);
    EXPECT_EQ(world.FindWithTag("Enemy"), nullptr) << "inactive objects are not found";
    c->SetActive(true);
    EXPECT_EQ(world.FindWithTag("Enemy"), c);
    // The search begins at the object itself, so a's own component is the answer.
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), ra);
}

TEST_F(LifecycleTest, ParentingKeepsWorldPlacementAndPropagatesActivity) {
    SceneObject* parent = world.CreateObject("p");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    SceneObject* child = world.CreateObject("c");
    child->transform().SetPosition({10, 0, 4});
    // The offset from the parent is (0, 0, 4) in world space. Undoing the 90 degree yaw makes it
    // (-4, 0, 0), and dividing by the scale of 2 gives a local position of (-2, 0, 0). The local
    // scale becomes 1 / 2 = 0.5.
    child->transform().SetParent(&parent->transform());
    EXPECT_TRUE(child->transform().position() == Vector3(10, 0, 4));
    EXPECT_NEAR(child->transform().localPosition().x, -2.0f, 1e-5f);
    EXPECT_NEAR(child->transform().localScale().x, 0.5f, 1e-6f);
    // The child's forward turned with the parent.
    parent->transform().SetRotation(Quaternion::identity());
    // With the yaw gone, the kept local position gives 10 + 2 * -2 = 6 on x.
    EXPECT_TRUE(child->transform().position() == Vector3(6, 0, 0));
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched; only the combined state follows the parent.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(parent->transform().Find("c"), &child->transform());
}

// Only "<object>.<hook>" entries of one hook, in order.
Journal Only(const Journal& j, const std::string& hook) {
    Journal out;
    for (const std::string& e : j) {
        // The size test must come first, since it keeps the index arithmetic from wrapping below
        // zero. The dot test tells hooks with a common ending apart: for "a.LateUpdate" and
        // "Update" the character before the match is 'e', so the entry is dropped, while
        // "a.Update" has the dot there and is kept.
        if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0 &&
            e[e.size() - hook.size() - 1] == '.')
            out.push_back(e);
    }
    return out;
}

// A recorder that can take its LateUpdate out of the frame and put it back.
class Mutable : public Recorder {
public:
    // Only the dispatch of LateUpdate changes; the component stays enabled and its other hooks go
    // on running.
    void SetLateDispatched(bool on) { SetHookDispatched(kLateUpdate, on); }
};

// Moving trees without per-frame hooks leaves the frame's lists alone; hooks added or moved afterwards must
// still be dispatched in scene order, and a hook switched off is skipped until switched on again.
TEST_F(LifecycleTest, DispatchFollowsSceneOrderThroughHooklessMovesAndSwitchedHooks) {
    SceneObject* a = world.CreateObject("a");
    a->AddComponent<Recorder>()->journal = &journal;
    SceneObject* h = world.CreateObject("h");
    SceneObject* k = world.CreateObject("k", &h->transform());
    // A frame is run while h and k carry no hooks, so the move below happens after the world has
    // already stepped once.
    world.StepFrame(1.0 / 60.0);
    h->transform().SetParent(&a->transform());
    // k gains its hooks after its parent moved under a, so it must land between a and b although
    // it was added after a's component.
    k->AddComponent<Recorder>()->journal = &journal;
    SceneObject* b = world.CreateObject("b");
    auto* m = b->AddComponent<Mutable>();
    m->journal = &journal;
    Take();
    world.StepFrame(1.0 / 60.0);
    // The second frame checks that the order holds when nothing has changed in between.
    world.StepFrame(1.0 / 60.0);
    EXPECT_EQ(Only(Take(), "Update"),
              (Journal{"a.Update", "k.Update", "b.Update", "a.Update", "k.Update", "b.Update"}));
    // Nothing else changes in this frame: the move alone must reorder the lists.
    h->transform().SetParent(&b->transform());
    world.StepFrame(1.0 / 60.0);
    EXPECT_EQ(Only(Take(), "Update"), (Journal{"a.Update", "b.Update", "k.Update"}));
    m->SetLateDispatched(false);
    world.StepFrame(1.0 / 60.0);
    const Journal frame = Take();
    EXPECT_EQ(Only(frame, "Update"), (Journal{"a.Update", "b.Update", "k.Update"}));
    // Only b drops out. Its descendant k still gets LateUpdate, so the switch applies to the
    // component and not to the tree below it.
    EXPECT_EQ(Only(frame, "LateUpdate"), (Journal{"a.LateUpdate", "k.LateUpdate"}));
    m->SetLateDispatched(true);
    // h becomes the last root, so k runs after b again, now as part of a separate tree. The hook
    // switched back on must return to its place in scene order, not to the end.
    h->transform().SetParent(nullptr);
    world.StepFrame(1.0 / 60.0);
    EXPECT_EQ(Only(Take(), "LateUpdate"), (Journal{"a.LateUpdate", "b.LateUpdate", "k.LateUpdate"}));
}

// Empty types that give GetComponent distinct things to look up. Of the four only Other is ever
// attached; the rest must answer null.
class Other : public Component {};
class Third : public Component {};
class Fourth : public Component {};
class Fifth : public Component {};

// GetComponent remembers its answers; every change of the component list must show in the next answer.
TEST_F(LifecycleTest, GetComponentAnswersFollowAddedAndDestroyedComponents) {
    SceneObject* o = world.CreateObject("o");
    // Asking before anything is attached matters: if the null is remembered, the AddComponent
    // below has to discard it.
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(o->GetComponent<Other>(), nullptr);
    auto* first = o->AddComponent<Recorder>();
    EXPECT_EQ(o->GetComponent<Recorder>(), first);
    // Mutable derives from Recorder, so both components now match a Recorder query and the earlier
    // one must win.
    auto* second = o->AddComponent<Mutable>();
    EXPECT_EQ(o->GetComponent<Recorder>(), first) << "the first match, subclasses count";
    EXPECT_EQ(o->GetComponent<Mutable>(), second);
    auto* other = o->AddComponent<Other>();
    // More types than are remembered at once: older answers are pushed out and found again.
    EXPECT_EQ(o->GetComponent<Third>(), nullptr);
    EXPECT_EQ(o->GetComponent<Fourth>(), nullptr);
    EXPECT_EQ(o->GetComponent<Fifth>(), nullptr);
    EXPECT_EQ(o->GetComponent<Other>(), other);
    EXPECT_EQ(o->GetComponent<Transform>(), &o->transform());
    EXPECT_EQ(o->GetComponent<Recorder>(), first);
    world.Destroy(first);
    // Destroy takes effect at the end of a frame, so one has to be stepped before the answer can
    // change.
    world.StepFrame(1.0 / 60.0);
    // With the first match gone, the query falls through to the Mutable component as a Recorder.
    EXPECT_EQ(o->GetComponent<Recorder>(), second);
    world.Destroy(second);
    world.StepFrame(1.0 / 60.0);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(o->GetComponent<Mutable>(), nullptr);
    EXPECT_EQ(o->GetComponent<Other>(), other);
}

} // namespace
} // namespace vh
