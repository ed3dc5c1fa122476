// Routine bookkeeping. Wait lists are walked as snapshots (a wait added while a list is walked waits for the
// next walk), and a routine stopped while it runs is freed as soon as it suspends. Within a frame, waits
// resume in the order they began, next-frame waits, conditions and timers alike.
#include "platform/RoutineScheduler.h"

#include "platform/Assert.h"
#include "platform/Component.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace vh {

namespace {

// Coroutine frames are recycled through free lists of 64-byte size classes.
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClassCount = 32;

struct FreeNode {
    FreeNode* next;
};

FreeNode* g_freeFrames[kClassCount] = {};

// Compares with a microsecond of slack: frame lengths accumulate rounding error and wait lengths arrive as
// floats (0.3f is a little over 0.3), yet 3 x 0.1 s must reach a 0.3 s deadline.
constexpr double kTimeSlack = 1e-6;

// push_back for the frame pass's lists with only the rare growth out of line: the compiler would not inline
// the whole of push_back into the walk.
template <typename T> [[gnu::noinline]] T& GrowAndAppend(std::vector<T>& list, const T& item) {
    list.push_back(item);
    return list.back();
}
template <typename T> [[gnu::always_inline]] inline T& AppendWait(std::vector<T>& list, const T& item) {
    if (list.size() < list.capacity()) [[likely]]
        return list.emplace_back(item);
    return GrowAndAppend(list, item);
}

// Whether `head` is a linked slot of the object or component: a copied object or component carries its
// original's head, and only a slot of its own counts.
template <typename Tasks> bool OwnsHead(const Tasks& tasks, uint32_t head, const SceneObject* object) {
    return head < tasks.size() && tasks[head].linked && tasks[head].object == object;
}
template <typename Tasks> bool OwnsHead(const Tasks& tasks, uint32_t head, const Component* owner) {
    return head < tasks.size() && tasks[head].linked && tasks[head].owner == owner;
}

} // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t cls = (size + kClassSize - 1) / kClassSize;
    if (cls < kClassCount) {
        if (FreeNode* node = g_freeFrames[cls]) {
            g_freeFrames[cls] = node->next;
            return node;
        }
        void* p = std::malloc(cls * kClassSize);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    void* p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    std::size_t cls = (size + kClassSize - 1) / kClassSize;
    if (cls < kClassCount) {
        auto* node = static_cast<FreeNode*>(p);
        node->next = g_freeFrames[cls];
        g_freeFrames[cls] = node;
        return;
    }
    std::free(p);
}

std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        p.scheduler->SetLeaf(p.slot, p.continuation);
        return p.continuation;
    }
    if (p.scheduler)
        p.scheduler->MarkFinished(p.slot);
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_)
            handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    child.scheduler = parent.promise().scheduler;
    child.slot = parent.promise().slot;
    child.continuation = parent;
    child.scheduler->SetLeaf(child.slot, handle_);
    return handle_;
}

void detail::RegisterWait(Routine::Handle h, WaitKind kind, double seconds, bool (*check)(void*), void* context) {
    VH_ASSERT(h.promise().scheduler, "a routine must be started with StartRoutine before it waits");
    h.promise().scheduler->AddWait(h, kind, seconds, check, context);
}

RoutineScheduler::~RoutineScheduler() {
    // The objects may be gone already; their lists are not touched any more.
    for (Task& task : tasks_)
        task.linked = false;
    for (uint32_t slot = 0; slot < tasks_.size(); ++slot) {
        if (tasks_[slot].alive)
            Release(slot);
    }
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    if (!routine.handle_)
        return {};
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(tasks_.size());
        tasks_.emplace_back();
    }
    Task& task = tasks_[slot];
    task.root = task.leaf = routine.handle_;
    routine.handle_ = {};
    task.owner = owner;
    task.object = owner ? &owner->sceneObject() : nullptr;
    task.alive = true;
    task.running = task.stopRequested = task.finished = false;
    task.root.promise().scheduler = this;
    task.root.promise().slot = slot;
    Link(slot);
    ++running_;
    RoutineHandle handle{slot, task.generation};
    Resume(slot);
    return handle;
}

void RoutineScheduler::Resume(uint32_t slot) {
    tasks_[slot].running = true;
    Routine::Handle leaf = tasks_[slot].leaf;
    leaf.resume();
    // tasks_ may have grown while the routine ran; index again.
    Task& task = tasks_[slot];
    task.running = false;
    if (task.finished || task.stopRequested)
        Release(slot);
}

void RoutineScheduler::Link(uint32_t slot) {
    Task& task = tasks_[slot];
    task.linked = true;
    task.objectPrev = task.objectNext = task.ownerPrev = task.ownerNext = kNone;
    if (task.object) {
        uint32_t& head = const_cast<SceneObject*>(task.object)->routines_;
        if (!OwnsHead(tasks_, head, task.object))
            head = kNone;
        task.objectNext = head;
        if (head != kNone)
            tasks_[head].objectPrev = slot;
        head = slot;
    }
    if (task.owner) {
        uint32_t& head = task.owner->routines_;
        if (!OwnsHead(tasks_, head, task.owner))
            head = kNone;
        task.ownerNext = head;
        if (head != kNone)
            tasks_[head].ownerPrev = slot;
        head = slot;
    }
}

void RoutineScheduler::Unlink(uint32_t slot) {
    Task& task = tasks_[slot];
    if (!task.linked)
        return;
    task.linked = false;
    if (task.object) {
        if (task.objectPrev != kNone)
            tasks_[task.objectPrev].objectNext = task.objectNext;
        else
            const_cast<SceneObject*>(task.object)->routines_ = task.objectNext;
        if (task.objectNext != kNone)
            tasks_[task.objectNext].objectPrev = task.objectPrev;
    }
    if (task.owner) {
        if (task.ownerPrev != kNone)
            tasks_[task.ownerPrev].ownerNext = task.ownerNext;
        else
            task.owner->routines_ = task.ownerNext;
        if (task.ownerNext != kNone)
            tasks_[task.ownerNext].ownerPrev = task.ownerPrev;
    }
    task.objectPrev = task.objectNext = task.ownerPrev = task.ownerNext = kNone;
}

void RoutineScheduler::Release(uint32_t slot) {
    Unlink(slot);
    Task& task = tasks_[slot];
    Routine::Handle root = task.root;
    task.alive = false;
    task.root = task.leaf = {};
    task.owner = nullptr;
    task.object = nullptr;
    ++task.generation;
    free_.push_back(slot);
    --running_;
    // Destroying the root frame destroys every awaited child routine it holds.
    root.destroy();
}

void RoutineScheduler::StopSlot(uint32_t slot) {
    Task& task = tasks_[slot];
    if (!task.alive)
        return;
    // Out of its object's lists at once: the object may be freed before a running routine suspends.
    Unlink(slot);
    if (task.running)
        task.stopRequested = true;
    else
        Release(slot);
}

template <typename Next> void RoutineScheduler::StopList(uint32_t head, Next next) {
    if (head == kNone)
        return;
    // Stopping runs frame destructors, which may start or stop routines: collect first, then stop.
    const size_t base = stopping_.size();
    for (uint32_t slot = head; slot != kNone; slot = next(tasks_[slot]))
        stopping_.push_back(slot);
    std::sort(stopping_.begin() + static_cast<std::ptrdiff_t>(base), stopping_.end());
    for (size_t i = base; i < stopping_.size(); ++i)
        StopSlot(stopping_[i]);
    stopping_.resize(base);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (handle.IsValid() && handle.slot < tasks_.size() && tasks_[handle.slot].generation == handle.generation)
        StopSlot(handle.slot);
}

void RoutineScheduler::StopAllOf(const SceneObject* object) {
    if (object && OwnsHead(tasks_, object->routines_, object))
        StopList(object->routines_, [](const Task& t) { return t.objectNext; });
}

void RoutineScheduler::StopAllOf(const Component* component) {
    if (component && OwnsHead(tasks_, component->routines_, component))
        StopList(component->routines_, [](const Task& t) { return t.ownerNext; });
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return handle.IsValid() && handle.slot < tasks_.size() && tasks_[handle.slot].alive &&
           tasks_[handle.slot].generation == handle.generation && !tasks_[handle.slot].finished;
}

void RoutineScheduler::AddWait(Routine::Handle h, WaitKind kind, double seconds, bool (*check)(void*), void* context) {
    const uint32_t slot = h.promise().slot;
    Task& task = tasks_[slot];
    task.leaf = h;
    switch (kind) {
    case WaitKind::FixedStep:
        fixedWaits_.push_back({slot, task.generation});
        return;
    case WaitKind::EndOfFrame:
        endWaits_.push_back({slot, task.generation});
        return;
    case WaitKind::GameSeconds:
        PushTimer(gameTimers_, {time_.timeD + seconds, nextSeq_++, time_.frameCount, slot, task.generation});
        return;
    case WaitKind::RealSeconds:
        PushTimer(realTimers_, {time_.unscaledTimeD + seconds, nextSeq_++, time_.frameCount, slot, task.generation});
        return;
    case WaitKind::Until:
        frameWaits_.push_back({slot, task.generation, time_.frameCount, nextSeq_++, check, context, false});
        return;
    case WaitKind::While:
        frameWaits_.push_back({slot, task.generation, time_.frameCount, nextSeq_++, check, context, true});
        return;
    case WaitKind::NextFrame:
        frameWaits_.push_back({slot, task.generation, time_.frameCount, nextSeq_++, nullptr, nullptr, false});
        return;
    }
}

namespace {
// The heaps keep the earliest `until` on top. Ties are left in any order: the due ones are sorted by seq.
struct EndsLater {
    template <typename T> bool operator()(const T& a, const T& b) const { return a.until > b.until; }
};
} // namespace

void RoutineScheduler::PushTimer(std::vector<Timer>& heap, const Timer& timer) {
    heap.push_back(timer);
    std::push_heap(heap.begin(), heap.end(), EndsLater{});
}

void RoutineScheduler::DropStaleTimers(std::vector<Timer>& heap) {
    std::erase_if(heap, [this](const Timer& t) { return IsStale(t.slot, t.generation); });
    std::make_heap(heap.begin(), heap.end(), EndsLater{});
}

void RoutineScheduler::CollectDue(std::vector<Timer>& heap, double now, bool game, int64_t frame, uint64_t after) {
    notYet_.clear();
    while (!heap.empty() && now + kTimeSlack >= heap.front().until) {
        std::pop_heap(heap.begin(), heap.end(), EndsLater{});
        const Timer t = heap.back();
        heap.pop_back();
        if (IsStale(t.slot, t.generation))
            continue;
        // Begun in this frame, or its turn in this pass is over: it waits on.
        if (t.frame >= frame || t.seq < after)
            notYet_.push_back(t);
        else
            due_.push_back({t, game});
    }
    for (const Timer& t : notYet_)
        PushTimer(heap, t);
}

void RoutineScheduler::ResumeDue(size_t i) {
    const DueTimer e = due_[i];
    if (IsStale(e.timer.slot, e.timer.generation))
        return;
    // Tested again at its turn: a routine resumed earlier in the pass may have set the game clock back.
    const double now = e.game ? time_.timeD : time_.unscaledTimeD;
    if (now + kTimeSlack >= e.timer.until)
        Resume(e.timer.slot);
    else
        PushTimer(e.game ? gameTimers_ : realTimers_, e.timer);
}

void RoutineScheduler::ResumeStepList(std::vector<StepWait>& list) {
    // Waits begun during the walk go to the emptied list and wait for the next walk.
    stepWalk_.swap(list);
    for (const StepWait& w : stepWalk_) {
        if (!IsStale(w.slot, w.generation))
            Resume(w.slot);
    }
    stepWalk_.clear();
}

void RoutineScheduler::ShiftGameTime(double delta) {
    // Every until moves by the same amount, so the heap's order holds.
    for (Timer& t : gameTimers_)
        t.until -= delta;
    for (DueTimer& e : due_) {
        if (e.game)
            e.timer.until -= delta;
    }
    ++clockShifts_;
}

void RoutineScheduler::ResumeFrameWaits(int64_t frame) {
    // A stopped routine's timer is dropped when it comes due; a pile of long ones stopped early is swept here.
    const size_t limit = 2 * static_cast<size_t>(running_) + 64;
    if (gameTimers_.size() > limit)
        DropStaleTimers(gameTimers_);
    if (realTimers_.size() > limit)
        DropStaleTimers(realTimers_);
    due_.clear();
    CollectDue(gameTimers_, time_.timeD, true, frame, 0);
    CollectDue(realTimers_, time_.unscaledTimeD, false, frame, 0);
    auto bySeq = [](const DueTimer& a, const DueTimer& b) { return a.timer.seq < b.timer.seq; };
    if (due_.size() > 1)
        std::sort(due_.begin(), due_.end(), bySeq);

    walkCarried_.swap(carried_);
    walkFrame_.swap(frameWaits_);
    size_t next = 0;
    uint64_t shifts = clockShifts_;
    // After a routine set the game clock back, the game timers whose turn is still to come are looked at
    // again against the moved clock, as they would be had they been tested one by one in order.
    auto recollect = [&](uint64_t seq) {
        shifts = clockShifts_;
        CollectDue(gameTimers_, time_.timeD, true, frame, seq + 1);
        std::sort(due_.begin() + static_cast<std::ptrdiff_t>(next), due_.end(), bySeq);
    };
    // The seq of the next due timer, or past every wait when none is left: one compare per wait.
    auto nextDueSeq = [&] { return next < due_.size() ? due_[next].timer.seq : UINT64_MAX; };
    auto walk = [&](const std::vector<Wait>& list) {
        uint64_t dueSeq = nextDueSeq();
        for (const Wait& w : list) {
            if (dueSeq < w.seq) [[unlikely]] {
                while (next < due_.size() && due_[next].timer.seq < w.seq) {
                    const uint64_t seq = due_[next].timer.seq;
                    ResumeDue(next++);
                    if (shifts != clockShifts_) [[unlikely]]
                        recollect(seq);
                }
                dueSeq = nextDueSeq();
            }
            if (IsStale(w.slot, w.generation))
                continue;
            if (w.frame >= frame) {
                AppendWait(carried_, w);
                continue;
            }
            if (w.check) {
                const bool holds = w.check(w.context);
                if (w.whileHolds && holds) {
                    // What the routine would do resumed: look, then wait for the next frame at the end.
                    Wait& again = AppendWait(frameWaits_, w);
                    again.frame = time_.frameCount;
                    again.seq = nextSeq_++;
                    continue;
                }
                if (!w.whileHolds && !holds) {
                    carried_.push_back(w);
                    continue;
                }
            }
            Resume(w.slot);
            if (shifts != clockShifts_) [[unlikely]] {
                recollect(w.seq);
                dueSeq = nextDueSeq();
            }
        }
    };
    walk(walkCarried_);
    walk(walkFrame_);
    while (next < due_.size()) {
        const uint64_t seq = due_[next].timer.seq;
        ResumeDue(next++);
        if (shifts != clockShifts_) [[unlikely]]
            recollect(seq);
    }
    walkCarried_.clear();
    walkFrame_.clear();
}

void RoutineScheduler::ResumeFixedStepWaits() {
    ResumeStepList(fixedWaits_);
}

void RoutineScheduler::ResumeEndOfFrameWaits() {
    ResumeStepList(endWaits_);
}

} // namespace vh
