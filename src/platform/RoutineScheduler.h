// Owns every running routine of a world and resumes them at the points of the frame the waits name.
#pragma once

#include "platform/Routine.h"

#include <vector>

namespace vh {

class Component;
class SceneObject;
struct Time;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait. `owner` may be null for routines that belong to no object.
    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(RoutineHandle handle);
    void StopAllOf(const SceneObject* object);
    void StopAllOf(const Component* component);
    bool IsRunning(RoutineHandle handle) const;
    int RunningCount() const { return running_; }

    // Frame loop entry points.
    void ResumeFrameWaits(int64_t frame);
    void ResumeFixedStepWaits();
    void ResumeEndOfFrameWaits();
    // Moves every game-time wait by `delta` seconds (the game clock was set back by that much).
    void ShiftGameTime(double delta);

    // Awaiter and promise side.
    void AddWait(Routine::Handle h, WaitKind kind, double seconds, bool (*check)(void*), void* context);
    void SetLeaf(uint32_t slot, Routine::Handle h) { tasks_[slot].leaf = h; }
    void MarkFinished(uint32_t slot) { tasks_[slot].finished = true; }

private:
    struct Task {
        Routine::Handle root;
        Routine::Handle leaf; // the innermost routine of a chain of awaited routines, the one to resume
        Component* owner = nullptr;
        const SceneObject* object = nullptr;
        uint32_t generation = 0;
        bool alive = false;
        bool running = false;
        bool stopRequested = false;
        bool finished = false;
        // Links of the object's and the owner's lists of slots, so stopping all of one is O(its routines).
        uint32_t objectPrev = kNone, objectNext = kNone;
        uint32_t ownerPrev = kNone, ownerNext = kNone;
        bool linked = false;
    };
    static constexpr uint32_t kNone = UINT32_MAX;
    // A next-frame or condition wait. `seq` numbers every frame-pass wait in the order it began, timers
    // included: within a frame, waits resume in that order whatever list holds them.
    struct Wait {
        uint32_t slot;
        uint32_t generation;
        int64_t frame; // the frame the wait began in
        uint64_t seq;
        bool (*check)(void*); // null for a next-frame wait
        void* context;
        bool whileHolds; // waits while `check` holds, taking a new place each frame, instead of until it does
    };
    // A wait on game or real seconds, kept in a heap by `until` so a frame looks only at the ones due.
    struct Timer {
        double until;
        uint64_t seq;
        int64_t frame;
        uint32_t slot;
        uint32_t generation;
    };
    struct DueTimer {
        Timer timer;
        bool game;
    };
    // A fixed-step or end-of-frame wait: every one resumes at its next walk.
    struct StepWait {
        uint32_t slot;
        uint32_t generation;
    };

    void Resume(uint32_t slot);
    void Release(uint32_t slot);
    void StopSlot(uint32_t slot);
    void Link(uint32_t slot);
    void Unlink(uint32_t slot);
    // Stops the slots of one list, lowest slot first, as a scan over every slot would.
    template <typename Next> void StopList(uint32_t head, Next next);
    bool IsStale(uint32_t slot, uint32_t generation) const {
        return !tasks_[slot].alive || tasks_[slot].generation != generation;
    }
    void ResumeStepList(std::vector<StepWait>& list);
    // Moves the timers of one heap that are due at `now` and may resume in `frame` into due_, dropping
    // stopped ones; `after` leaves out those whose turn in this pass has gone by.
    void CollectDue(std::vector<Timer>& heap, double now, bool game, int64_t frame, uint64_t after);
    void PushTimer(std::vector<Timer>& heap, const Timer& timer);
    void DropStaleTimers(std::vector<Timer>& heap);
    // Resumes due_[i] at its turn, or puts it back if the clock moved past it since it was collected.
    void ResumeDue(size_t i);

    const Time& time_;
    std::vector<Task> tasks_;
    std::vector<uint32_t> free_;
    // The frame pass walks carried_ (waits an earlier pass left waiting) and then frameWaits_ (begun since),
    // both in seq order; waits begun during the walk go to the fresh frameWaits_, and the walked lists are
    // swapped back as the empty buffers of the next pass.
    std::vector<Wait> frameWaits_;
    std::vector<Wait> carried_;
    std::vector<Wait> walkCarried_;
    std::vector<Wait> walkFrame_;
    std::vector<Timer> gameTimers_;
    std::vector<Timer> realTimers_;
    std::vector<DueTimer> due_;
    std::vector<Timer> notYet_;
    std::vector<StepWait> fixedWaits_;
    std::vector<StepWait> endWaits_;
    std::vector<StepWait> stepWalk_;
    std::vector<uint32_t> stopping_;
    uint64_t nextSeq_ = 0;
    // Counts game clock shifts, so a pass sees one made by a routine it resumed.
    uint64_t clockShifts_ = 0;
    int running_ = 0;
};

} // namespace vh
