// Routines: when each wait resumes at different time scales, ownership and stopping, nesting.
#include "platform/World.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vh {
namespace {

// Runs coroutines on a real World, one frame at a time, and checks on which frame each wait
// resumes and when the coroutine's own frame is freed. A test starts a routine on a bare
// component, steps the world by chosen real durations, then reads what the body wrote through
// pointers into the test's locals. Frame numbers count from the start of the wait, so the first
// step is frame 1, and -1 means the routine has not resumed. Probes and string traces cover the
// cases where a routine is stopped, refused or awaited by another.
class Host : public Component {};

struct RoutineFixture : ::testing::Test {
    World world;
    Host* host = nullptr;
    void SetUp() override {
        world.CreateScene("Test");
        // The fixed-step test relies on this value: it expects the first step to report a time of
        // 0.02.
        world.time.fixedDeltaTime = 0.02f;
        host = world.CreateObject("host")->AddComponent<Host>();
    }
};

// Frame on which a routine that began waiting at frame 0 resumes, for a wait made by `make`.
struct WaitCase {
    // Becomes part of the generated test name, where GoogleTest accepts only letters, digits and
    // underscores, hence "scale2_5" with no dot.
    const char* name;
    float timeScale;
    int expectedFrame; // frames of 0.1 s real time
};

Routine WaitGame(float seconds, int* resumedAt, World* world) {
    co_await WaitSeconds(seconds);
    *resumedAt = static_cast<int>(world->time.frameCount);
}

Routine WaitReal(float seconds, int* resumedAt, World* world) {
    co_await WaitRealSeconds(seconds);
    *resumedAt = static_cast<int>(world->time.frameCount);
}

// With frames at 0 the loop never suspends, so the current frame number is written during the
// start call itself.
Routine WaitFrames(int frames, int* resumedAt, World* world) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    *resumedAt = static_cast<int>(world->time.frameCount);
}

Routine WaitFixed(int* resumedAt, float* stepTime, World* world) {
    co_await WaitFixedStep();
    *resumedAt = static_cast<int>(world->time.frameCount);
    *stepTime = world->time.time;
}

class WaitTimeScaleTest : public RoutineFixture, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitTimeScaleTest, GameSecondsFollowTimeScale) {
    const WaitCase& c = GetParam();
    world.time.timeScale = c.timeScale;
    int resumed = -1;
    host->StartRoutine(WaitGame(0.5f, &resumed, &world));
    // Twelve frames are 1.2 s of real time, well past the latest expected resume on frame 5, so a
    // result of -1 at scale 0 means still waiting.
    world.RunFrames(12, 0.1);
    EXPECT_EQ(resumed, c.expectedFrame);
}

// 0.5 s of game time: at scale 1 the fifth 0.1 s frame reaches it; at 2.5 (0.25 per frame) the second;
// at scale 0 game time stands still and the routine never resumes.
INSTANTIATE_TEST_SUITE_P(Scales, WaitTimeScaleTest,
                         ::testing::Values(WaitCase{"scale1", 1.0f, 5}, WaitCase{"scale2_5", 2.5f, 2},
                                           WaitCase{"scale0", 0.0f, -1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RoutineFixture, RealSecondsIgnoreTimeScale) {
    for (float scale : {0.0f, 1.0f, 2.5f}) {
        // A fresh world for each scale restarts the frame count at 0, so the same expected frame
        // holds in every pass.
        World w;
        w.CreateScene("s");
        w.time.timeScale = scale;
        auto* h = w.CreateObject("h")->AddComponent<Host>();
        int resumed = -1;
        h->StartRoutine(WaitReal(0.3f, &resumed, &w));
        w.RunFrames(10, 0.1);
        EXPECT_EQ(resumed, 3) << "scale " << scale;
    }
}

TEST_F(RoutineFixture, NextFrameResumesOncePerFrameEvenAtScaleZero) {
    world.time.timeScale = 0.0f;
    int resumed = -1;
    host->StartRoutine(WaitFrames(3, &resumed, &world));
    world.RunFrames(5, 0.1);
    EXPECT_EQ(resumed, 3);
}

// Neither wait completes on the spot: both still suspend once and resume on frame 1.
TEST_F(RoutineFixture, ZeroOrNegativeSecondsResumeNextFrame) {
    int a = -1, b = -1;
    host->StartRoutine(WaitGame(0.0f, &a, &world));
    host->StartRoutine(WaitGame(-1.0f, &b, &world));
    world.StepFrame(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(RoutineFixture, FixedStepWaitResumesInsideTheNextStepAndNotAtScaleZero) {
    int resumed = -1;
    float stepTime = -1;
    world.time.timeScale = 0.0f;
    host->StartRoutine(WaitFixed(&resumed, &stepTime, &world));
    world.RunFrames(3, 0.1);
    EXPECT_EQ(resumed, -1);
    world.time.timeScale = 1.0f;
    // Three frames have passed at scale 0 without a step, so this is frame 4. Its 0.05 s holds two
    // steps of 0.02 s, and the routine wakes in the first, so it reads 0.02 rather than 0.04 or
    // the frame's 0.05.
    world.StepFrame(0.05);
    EXPECT_EQ(resumed, 4);
    EXPECT_NEAR(stepTime, 0.02f, 1e-6f) << "time inside a step is the step's time";
}

TEST_F(RoutineFixture, BodyRunsAtOnceUpToFirstWait) {
    std::vector<int> trace;
    // Data comes in as parameters, which are copied into the coroutine frame. Captures would stay
    // in the lambda object and dangle if a routine outlived it.
    auto body = [](std::vector<int>* t) -> Routine {
        t->push_back(1);
        co_await NextFrame();
        t->push_back(2);
    };
    host->StartRoutine(body(&trace));
    EXPECT_EQ(trace, (std::vector<int>{1}));
    world.StepFrame(0.01);
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    EXPECT_EQ(world.routines().RunningCount(), 0) << "a finished routine is freed";
}

TEST_F(RoutineFixture, WaitUntilChecksFromNextFrame) {
    bool flag = true;
    int resumed = -1;
    auto body = [](bool* f, int* r, World* w) -> Routine {
        // The predicate copies the pointer, not the flag, so each check sees the test's latest
        // value.
        co_await WaitUntil([f] { return *f; });
        *r = static_cast<int>(w->time.frameCount);
    };
    host->StartRoutine(body(&flag, &resumed, &world));
    EXPECT_EQ(resumed, -1) << "even a true predicate waits for the next frame";
    // Cleared before the first check, so frames 1 and 2 find it false; it is set again in time for
    // frame 3.
    flag = false;
    world.RunFrames(2);
    EXPECT_EQ(resumed, -1);
    flag = true;
    world.StepFrame(0.01);
    EXPECT_EQ(resumed, 3);
}

// Counts live instances of its frame's locals, so a test can see a stopped routine's frame freed.
struct FrameProbe {
    int* live;
    explicit FrameProbe(int* l) : live(l) { ++*live; }
    ~FrameProbe() { --*live; }
};

// Never ends by itself, so the probe's destructor runs only when the suspended frame is destroyed.
// The probe is built when the body first runs, so a routine that never starts leaves both counters
// alone.
Routine Looping(int* live, int* ticks) {
    FrameProbe probe(live);
    while (true) {
        ++*ticks;
        co_await NextFrame();
    }
}

TEST_F(RoutineFixture, DeactivationStopsAndFreesRoutinesForGood) {
    int live = 0, ticks = 0;
    host->StartRoutine(Looping(&live, &ticks));
    world.RunFrames(2);
    // One tick comes from the start call and one from each of the two frames.
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(live, 1);
    host->sceneObject().SetActive(false);
    EXPECT_EQ(live, 0) << "the frame is destroyed at once";
    host->sceneObject().SetActive(true);
    world.RunFrames(3);
    EXPECT_EQ(ticks, 3) << "routines do not come back by themselves";
    EXPECT_EQ(world.routines().RunningCount(), 0);
}

TEST_F(RoutineFixture, DestroyStopsRoutinesAndStartingOnInactiveObjectIsRefused) {
    int live = 0, ticks = 0;
    host->StartRoutine(Looping(&live, &ticks));
    world.Destroy(&host->sceneObject());
    // The count is read only after a full frame, so the test does not require Destroy to free the
    // routine immediately.
    world.StepFrame(0.01);
    EXPECT_EQ(live, 0);
    SceneObject* idle = world.CreateObject("idle");
    idle->SetActive(false);
    auto* h = idle->AddComponent<Host>();
    RoutineHandle handle = h->StartRoutine(Looping(&live, &ticks));
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(live, 0) << "a refused routine never runs and its frame is freed";
}

TEST_F(RoutineFixture, RoutineThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    std::vector<int> trace;
    auto body = [](Host* h, std::vector<int>* t) -> Routine {
        t->push_back(1);
        co_await NextFrame();
        h->sceneObject().SetActive(false);
        t->push_back(2); // still runs: the routine is inside its own body
        // Destroying a coroutine while it is executing is undefined behaviour, so the stop has to
        // wait until the body suspends here. The 3 is never pushed.
        co_await NextFrame();
        t->push_back(3);
    };
    host->StartRoutine(body(host, &trace));
    world.RunFrames(3);
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    EXPECT_EQ(world.routines().RunningCount(), 0);
}

Routine Child(std::vector<std::string>* t) {
    t->push_back("child start");
    co_await WaitSeconds(0.2f);
    t->push_back("child end");
}

Routine Parent(std::vector<std::string>* t, int* live) {
    FrameProbe probe(live);
    t->push_back("parent start");
    // Awaiting starts the child within the same call, and the parent continues in the frame the
    // child ends. With 0.1 s frames the first child ends on frame 2, the second starts in that
    // same frame and ends on frame 4.
    co_await Child(t);
    t->push_back("parent after child");
    co_await Child(t);
    t->push_back("parent end");
}

TEST_F(RoutineFixture, AwaitingARoutineRunsItToItsEnd) {
    std::vector<std::string> trace;
    int live = 0;
    host->StartRoutine(Parent(&trace, &live));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start"}));
    world.RunFrames(2, 0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child",
                                               "child start"}));
    world.RunFrames(2, 0.1);
    EXPECT_EQ(trace.back(), "parent end");
    EXPECT_EQ(live, 0);
}

TEST_F(RoutineFixture, StoppingTheParentFreesTheAwaitedChild) {
    std::vector<std::string> trace;
    int live = 0;
    RoutineHandle h = host->StartRoutine(Parent(&trace, &live));
    EXPECT_TRUE(host->IsRoutineRunning(h));
    host->StopRoutine(h);
    EXPECT_FALSE(host->IsRoutineRunning(h));
    EXPECT_EQ(live, 0);
    // Half a second outlasts the child's 0.2 s wait. The probe counts only the parent's frame, so
    // it is the trace staying at two entries that shows the child never resumed.
    world.RunFrames(5, 0.1);
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(RoutineFixture, EndOfFrameRunsAfterLateUpdate) {
    std::vector<std::string> trace;
    struct Late : Component {
        std::vector<std::string>* t;
        void LateUpdate() override { t->push_back("late"); }
    };
    auto* late = world.CreateObject("late")->AddComponent<Late>();
    // Must be set before the first frame, because LateUpdate dereferences the pointer and it has
    // no initial value.
    late->t = &trace;
    auto body = [](std::vector<std::string>* t) -> Routine {
        co_await WaitEndOfFrame();
        t->push_back("end of frame");
    };
    host->StartRoutine(body(&trace));
    world.StepFrame(0.01);
    EXPECT_EQ(trace, (std::vector<std::string>{"late", "end of frame"}));
}

} // namespace
} // namespace vh
