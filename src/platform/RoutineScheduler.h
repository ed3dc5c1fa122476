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
    struct Wait {
        uint32_t slot;
        uint32_t generation;
        WaitKind kind;
        int64_t frame; // the frame the wait began in
        double until;
        bool (*check)(void*);
        void* context;
    };

    void Resume(uint32_t slot);
    void Release(uint32_t slot);
    void StopSlot(uint32_t slot);
    void Link(uint32_t slot);
    void Unlink(uint32_t slot);
    // Stops the slots of one list, lowest slot first, as a scan over every slot would.
    template <typename Next> void StopList(uint32_t head, Next next);
    bool IsStale(const Wait& w) const { return !tasks_[w.slot].alive || tasks_[w.slot].generation != w.generation; }
    template <typename Ready> void ResumeList(std::vector<Wait>& list, Ready ready);

    const Time& time_;
    std::vector<Task> tasks_;
    std::vector<uint32_t> free_;
    std::vector<Wait> frameWaits_;
    std::vector<Wait> fixedWaits_;
    std::vector<Wait> endWaits_;
    std::vector<uint32_t> stopping_;
    int running_ = 0;
};

} // namespace vh
