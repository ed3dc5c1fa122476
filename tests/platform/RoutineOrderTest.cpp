// Routines: the order in which waits that come due in one frame resume, and that no wait is lost or early,
// across timers, next-frame waits, predicates, stops, clock shifts and objects switched off and on.
#include "platform/World.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace vh {
namespace {

class OrderHost : public Component {};

enum class Kind { Frame, Game, Real, Until, While };

// One routine's pending wait as the test sees it.
struct Pending {
    bool waiting = false;
    Kind kind = Kind::Frame;
    int64_t seq = 0;    // the order it began to wait in
    int64_t frame = 0;  // the frame it began to wait in
    double until = 0.0; // for timers, in the clock the scheduler compares against
    const bool* flag = nullptr;
};

struct Resumed {
    int64_t frame;
    int64_t seq;
    int instance;
};

// Drives a crowd of routines with random waits and records every resume.
struct Crowd {
    World& world;
    std::mt19937 rng{12345};
    int64_t nextSeq = 0;
    int nextInstance = 0;
    std::vector<OrderHost*> hosts;
    std::vector<int> instanceOf;  // per host: the instance running on it, -1 when none
    std::vector<Pending> pending; // per instance
    std::vector<bool> stopped;    // per instance
    std::deque<bool> flags;       // what Until waits look at (addresses stay put)
    std::vector<Resumed> log;
    std::vector<std::string> faults;

    explicit Crowd(World& w) : world(w) {}

    int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    void Fault(const std::string& what) {
        if (faults.size() < 20)
            faults.push_back("frame " + std::to_string(world.time.frameCount) + ": " + what);
    }

    // Before each wait: what it is, so its resume can be checked.
    void Begin(int instance, Kind kind, float seconds, const bool* flag) {
        Pending& p = pending[static_cast<size_t>(instance)];
        p.waiting = true;
        p.kind = kind;
        p.seq = nextSeq++;
        p.frame = world.time.frameCount;
        p.flag = flag;
        if (kind == Kind::Game)
            p.until = world.time.timeD + static_cast<double>(seconds);
        else if (kind == Kind::Real)
            p.until = world.time.unscaledTimeD + static_cast<double>(seconds);
    }

    void Resume(int instance) {
        Pending& p = pending[static_cast<size_t>(instance)];
        if (stopped[static_cast<size_t>(instance)])
            Fault("stopped instance " + std::to_string(instance) + " resumed");
        if (!p.waiting)
            Fault("instance " + std::to_string(instance) + " resumed without waiting");
        if (p.frame >= world.time.frameCount)
            Fault("instance " + std::to_string(instance) + " resumed in the frame it began to wait");
        if (p.kind == Kind::Game && world.time.timeD + 1e-6 < p.until)
            Fault("game timer early");
        if (p.kind == Kind::Real && world.time.unscaledTimeD + 1e-6 < p.until)
            Fault("real timer early");
        if (p.kind == Kind::Until && !*p.flag)
            Fault("predicate false at resume");
        if (p.kind == Kind::While && *p.flag)
            Fault("went on while its predicate held");
        p.waiting = false;
        log.push_back({world.time.frameCount, p.seq, instance});
    }

    Routine Body(int instance, int hostIndex) {
        while (true) {
            int r = Roll(10);
            if (r < 4) {
                Begin(instance, Kind::Frame, 0.0f, nullptr);
                co_await NextFrame();
            } else if (r < 7) {
                static constexpr float kSeconds[] = {0.0f, 1.0f / 60.0f, 0.05f, 0.1f, 0.25f};
                float s = kSeconds[Roll(5)];
                Begin(instance, Kind::Game, s, nullptr);
                co_await WaitSeconds(s);
            } else if (r < 8) {
                float s = Roll(2) ? 0.05f : 0.1f;
                Begin(instance, Kind::Real, s, nullptr);
                co_await WaitRealSeconds(s);
            } else if (r < 9) {
                const bool* flag = &flags[static_cast<size_t>(Roll(static_cast<int>(flags.size())))];
                Begin(instance, Kind::Until, 0.0f, flag);
                co_await WaitUntil([flag] { return *flag; });
            } else {
                // Each frame the flag holds, the wait takes a new place as a next-frame loop would: so does
                // the number the order is checked by.
                const bool* flag = &flags[static_cast<size_t>(Roll(static_cast<int>(flags.size())))];
                if (!*flag)
                    continue; // it would go on at once, without waiting
                co_await WaitWhile([this, flag, instance] {
                    if (!*flag)
                        return false;
                    Begin(instance, Kind::While, 0.0f, flag);
                    return true;
                });
            }
            Resume(instance);
            // What a routine does to the rest while they resume.
            int act = Roll(40);
            if (act == 0) {
                Restart(Roll(static_cast<int>(hosts.size())));
            } else if (act == 1) {
                int other = Roll(static_cast<int>(hosts.size()));
                if (other != hostIndex)
                    StopOn(other);
            } else if (act == 2) {
                int other = Roll(static_cast<int>(hosts.size()));
                if (other != hostIndex) {
                    // A pooled object switched off and on: its routines stop and it starts afresh.
                    hosts[static_cast<size_t>(other)]->sceneObject().SetActive(false);
                    MarkStopped(other);
                    hosts[static_cast<size_t>(other)]->sceneObject().SetActive(true);
                    StartOn(other);
                }
            } else if (act < 8) {
                flags[static_cast<size_t>(Roll(static_cast<int>(flags.size())))] = Roll(2) != 0;
            }
        }
    }

    void MarkStopped(int hostIndex) {
        int& inst = instanceOf[static_cast<size_t>(hostIndex)];
        if (inst >= 0) {
            stopped[static_cast<size_t>(inst)] = true;
            pending[static_cast<size_t>(inst)].waiting = false;
        }
        inst = -1;
    }

    void StopOn(int hostIndex) {
        hosts[static_cast<size_t>(hostIndex)]->StopAllRoutines();
        MarkStopped(hostIndex);
    }

    void StartOn(int hostIndex) {
        int inst = nextInstance++;
        pending.emplace_back();
        stopped.push_back(false);
        instanceOf[static_cast<size_t>(hostIndex)] = inst;
        hosts[static_cast<size_t>(hostIndex)]->StartRoutine(Body(inst, hostIndex));
    }

    void Restart(int hostIndex) {
        StopOn(hostIndex);
        StartOn(hostIndex);
    }

    void Spawn(int count, int flagCount) {
        flags.assign(static_cast<size_t>(flagCount), false);
        for (int i = 0; i < count; ++i) {
            hosts.push_back(world.CreateObject("h" + std::to_string(i))->AddComponent<OrderHost>());
            instanceOf.push_back(-1);
        }
        for (int i = 0; i < count; ++i)
            StartOn(i);
    }

    // After a frame: no wait that should have resumed in it is still pending.
    void CheckNoneOverdue() {
        for (size_t h = 0; h < hosts.size(); ++h) {
            int inst = instanceOf[h];
            if (inst < 0)
                continue;
            const Pending& p = pending[static_cast<size_t>(inst)];
            if (!p.waiting || p.frame >= world.time.frameCount)
                continue;
            bool due = false;
            switch (p.kind) {
            case Kind::Frame:
                due = true;
                break;
            case Kind::Game:
                due = world.time.timeD + 1e-6 >= p.until;
                break;
            case Kind::Real:
                due = world.time.unscaledTimeD + 1e-6 >= p.until;
                break;
            case Kind::Until:
            case Kind::While:
                // A predicate is looked at once, at its turn; a later routine may have changed it since.
                break;
            }
            if (due)
                Fault("instance " + std::to_string(inst) + " overdue");
        }
    }
};

TEST(RoutineOrder, ACrowdResumesInTheOrderItBeganToWaitAndNothingIsLostOrEarly) {
    World world;
    world.CreateScene("Test");
    Crowd crowd(world);
    crowd.Spawn(60, 6);
    std::mt19937 frames(777);
    size_t logStart = 0;
    for (int f = 0; f < 600; ++f) {
        // Scale 0 stops game timers; 2 makes several come due in one frame.
        static constexpr float kScales[] = {1.0f, 1.0f, 0.0f, 2.0f};
        world.time.timeScale = kScales[(f / 50) % 4];
        world.StepFrame(f % 7 == 3 ? 1.0 / 30.0 : 1.0 / 60.0);
        for (size_t i = logStart + 1; i < crowd.log.size(); ++i) {
            if (crowd.log[i].seq <= crowd.log[i - 1].seq)
                crowd.Fault("instance " + std::to_string(crowd.log[i].instance) + " resumed out of order");
        }
        logStart = crowd.log.size();
        crowd.CheckNoneOverdue();
        // A host stopped from outside every so often, and started again later.
        if (f % 37 == 5)
            crowd.StopOn(static_cast<int>(frames() % crowd.hosts.size()));
        if (f % 37 == 20) {
            for (size_t h = 0; h < crowd.hosts.size(); ++h) {
                if (crowd.instanceOf[h] < 0)
                    crowd.StartOn(static_cast<int>(h));
            }
        }
    }
    EXPECT_TRUE(crowd.faults.empty()) << crowd.faults.front();
    EXPECT_GT(crowd.log.size(), 5000u) << "the crowd should have resumed many times";
    EXPECT_EQ(world.routines().RunningCount(),
              static_cast<int>(crowd.hosts.size()) -
                  static_cast<int>(std::count(crowd.instanceOf.begin(), crowd.instanceOf.end(), -1)));
}

// Records the order of resumes by name.
Routine Timed(std::vector<std::string>* trace, std::string name, float seconds) {
    co_await WaitSeconds(seconds);
    trace->push_back(name);
}

Routine Framed(std::vector<std::string>* trace, std::string name, int frames) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    trace->push_back(name);
}

struct OrderFixture : ::testing::Test {
    World world;
    OrderHost* host = nullptr;
    std::vector<std::string> trace;
    void SetUp() override {
        world.CreateScene("Test");
        host = world.CreateObject("host")->AddComponent<OrderHost>();
    }
};

TEST_F(OrderFixture, TimersDueWithNextFrameWaitsInterleaveByWhenTheyBeganToWait) {
    host->StartRoutine(Timed(&trace, "timer a", 0.2f));
    host->StartRoutine(Framed(&trace, "frames b", 2));
    host->StartRoutine(Timed(&trace, "timer c", 0.15f));
    host->StartRoutine(Framed(&trace, "frames d", 1));
    host->StartRoutine(Timed(&trace, "timer e", 0.1f));
    world.StepFrame(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"frames d", "timer e"}));
    // Frame 2: b waited again in frame 1, after a and c began their waits.
    world.StepFrame(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"frames d", "timer e", "timer a", "timer c", "frames b"}));
}

// Two hosts do the same: one loops on NextFrame, the other waits with WaitWhile; timers begun between them
// interleave alike.
Routine Looped(std::vector<std::string>* trace, std::string name, const int* left) {
    while (*left > 0)
        co_await NextFrame();
    trace->push_back(name);
}

Routine WhileWaited(std::vector<std::string>* trace, std::string name, const int* left) {
    co_await WaitWhile([left] { return *left > 0; });
    trace->push_back(name);
}

TEST_F(OrderFixture, WaitWhileKeepsThePlaceOfANextFrameLoop) {
    std::vector<std::string> traces[2];
    for (int variant = 0; variant < 2; ++variant) {
        World w;
        w.CreateScene("Test");
        auto* h = w.CreateObject("h")->AddComponent<OrderHost>();
        std::vector<std::string>* t = &traces[variant];
        int left = 3;
        auto gate = [&](const char* name) {
            return variant == 0 ? Looped(t, name, &left) : WhileWaited(t, name, &left);
        };
        h->StartRoutine(Timed(t, "timer 0.4 first", 0.4f));
        h->StartRoutine(gate("gate a"));
        h->StartRoutine(Timed(t, "timer 0.4 second", 0.4f));
        h->StartRoutine(Framed(t, "frames 3", 3));
        h->StartRoutine(gate("gate b"));
        h->StartRoutine([](int* l) -> Routine {
            while (true) {
                co_await NextFrame();
                --*l;
            }
        }(&left));
        w.RunFrames(5, 0.1);
        EXPECT_EQ(left, -2);
    }
    // The gates open in frame 4, after both timers: each gate last took its place in frame 3.
    EXPECT_EQ(traces[0],
              (std::vector<std::string>{"frames 3", "timer 0.4 first", "timer 0.4 second", "gate a", "gate b"}));
    EXPECT_EQ(traces[1], traces[0]);
}

TEST_F(OrderFixture, WaitWhileGoesOnAtOnceWhenItsPredicateIsFalse) {
    const int none = 0;
    host->StartRoutine(WhileWaited(&trace, "at once", &none));
    EXPECT_EQ(trace, (std::vector<std::string>{"at once"}));
    EXPECT_EQ(world.routines().RunningCount(), 0);
}

TEST_F(OrderFixture, AStoppedTimerNeverResumesAndItsSlotServesANewRoutine) {
    RoutineHandle first = host->StartRoutine(Timed(&trace, "stopped", 0.1f));
    host->StopRoutine(first);
    // Likely the same slot, with a later generation.
    host->StartRoutine(Timed(&trace, "new", 0.3f));
    world.RunFrames(2, 0.1);
    EXPECT_TRUE(trace.empty()) << "the stopped wait must not resume the routine now in its slot";
    world.StepFrame(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"new"}));
    EXPECT_EQ(world.routines().RunningCount(), 0);
}

TEST_F(OrderFixture, ManyStoppedLongTimersDoNotHoldBackADueOne) {
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 100; ++i)
            host->StopRoutine(host->StartRoutine(Timed(&trace, "never", 1000.0f)));
        world.StepFrame(0.01);
    }
    host->StartRoutine(Timed(&trace, "due", 0.05f));
    world.RunFrames(6, 0.01);
    EXPECT_EQ(trace, (std::vector<std::string>{"due"}));
    EXPECT_EQ(world.routines().RunningCount(), 0);
}

TEST_F(OrderFixture, ClockSetBackMovesGameTimersWithItButNotRealOnes) {
    world.RunFrames(10, 0.1); // game time 1.0
    host->StartRoutine(Timed(&trace, "game 0.5", 0.5f));
    host->StartRoutine([](std::vector<std::string>* t) -> Routine {
        co_await WaitRealSeconds(0.5f);
        t->push_back("real 0.5");
    }(&trace));
    world.RunFrames(2, 0.1);
    world.RestartGameClock(); // game time 0; the game wait now ends at 0.3
    world.RunFrames(2, 0.1);
    EXPECT_TRUE(trace.empty());
    world.StepFrame(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"game 0.5", "real 0.5"}));
}

TEST_F(OrderFixture, ClockSetBackByARoutineWhileOthersResume) {
    host->StartRoutine(Timed(&trace, "before", 0.2f));
    host->StartRoutine([](World* w, std::vector<std::string>* t) -> Routine {
        co_await WaitSeconds(0.2f);
        t->push_back("restart");
        w->RestartGameClock();
        co_await WaitSeconds(0.2f);
        t->push_back("after restart");
    }(&world, &trace));
    host->StartRoutine(Timed(&trace, "after", 0.2f));
    host->StartRoutine(Timed(&trace, "later", 0.3f));
    world.RunFrames(2, 0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "restart", "after"}));
    // "later" ended at 0.3 before the clock went back 0.2: at 0.1 now, one frame on.
    world.StepFrame(0.1);
    EXPECT_EQ(trace.back(), "later");
    world.StepFrame(0.1);
    EXPECT_EQ(trace.back(), "after restart");
}

TEST_F(OrderFixture, RoutinesStartedWhileOthersResumeWaitForTheNextFrame) {
    host->StartRoutine([](OrderHost* h, std::vector<std::string>* t) -> Routine {
        co_await NextFrame();
        t->push_back("starter");
        h->StartRoutine(Timed(t, "started zero", 0.0f));
        h->StartRoutine(Framed(t, "started frame", 1));
        h->StartRoutine([](std::vector<std::string>* tr) -> Routine {
            co_await WaitUntil([] { return true; });
            tr->push_back("started until");
        }(t));
    }(host, &trace));
    host->StartRoutine(Framed(&trace, "sibling", 1));
    world.StepFrame(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"starter", "sibling"}));
    world.StepFrame(0.1);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"starter", "sibling", "started zero", "started frame", "started until"}));
}

TEST_F(OrderFixture, APooledObjectSwitchedOffAndOnStartsAfreshWithoutItsOldWaits) {
    SceneObject* pooled = world.CreateObject("pooled");
    auto* shot = pooled->AddComponent<OrderHost>();
    shot->StartRoutine(Timed(&trace, "old timer", 0.1f));
    shot->StartRoutine(Framed(&trace, "old frames", 1));
    host->StartRoutine(Framed(&trace, "host", 1));
    pooled->SetActive(false);
    pooled->SetActive(true);
    shot->StartRoutine(Timed(&trace, "new timer", 0.1f));
    world.StepFrame(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"host", "new timer"}));
    EXPECT_EQ(world.routines().RunningCount(), 0);
}

TEST_F(OrderFixture, FixedAndEndOfFrameWaitsResumeInTheOrderTheyBegan) {
    world.time.fixedDeltaTime = 0.02f;
    for (int i = 0; i < 3; ++i) {
        host->StartRoutine([](std::vector<std::string>* t, int n) -> Routine {
            co_await WaitFixedStep();
            t->push_back("fixed " + std::to_string(n));
            co_await WaitFixedStep();
            t->push_back("fixed again " + std::to_string(n));
            co_await WaitEndOfFrame();
            t->push_back("end " + std::to_string(n));
        }(&trace, i));
    }
    world.StepFrame(0.02);
    EXPECT_EQ(trace, (std::vector<std::string>{"fixed 0", "fixed 1", "fixed 2"}));
    world.StepFrame(0.04); // two steps: the second wait in the first, nothing in the second
    EXPECT_EQ(trace, (std::vector<std::string>{"fixed 0", "fixed 1", "fixed 2", "fixed again 0", "fixed again 1",
                                               "fixed again 2", "end 0", "end 1", "end 2"}));
}

} // namespace
} // namespace vh
