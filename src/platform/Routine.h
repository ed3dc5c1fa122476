// Routines: C++20 coroutines that a component starts and its scene object owns. A routine runs at once up to
// its first wait and is stopped (its frame freed, never resumed) when its object is deactivated or destroyed.
//
//     Routine SpawnRoutine() {
//         while (true) {
//             Spawn();
//             co_await WaitSeconds(delay);
//         }
//     }
//     StartRoutine(SpawnRoutine());
#pragma once

#include "platform/Coroutine.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace vh {

class RoutineScheduler;

struct RoutineHandle {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    bool IsValid() const { return slot != UINT32_MAX; }
};

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t slot = 0;
        std::coroutine_handle<promise_type> continuation;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // Lazy: the scheduler (or the awaiting parent) decides when the body first runs.
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        // Frames come from size-class free lists, so starting routines in a running game does not hit the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }

    // Awaiting another routine runs it to its end inside the caller's routine.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
    friend class RoutineScheduler;
};

enum class WaitKind : uint8_t { NextFrame, GameSeconds, RealSeconds, Until, FixedStep, EndOfFrame, While };

namespace detail {
void RegisterWait(Routine::Handle h, WaitKind kind, double seconds, bool (*check)(void*), void* context);
}

// Resumes in the next frame, after Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::RegisterWait(h, WaitKind::NextFrame, 0, nullptr, nullptr); }
    void await_resume() const noexcept {}
};

// Game time: resumes in the first frame whose game time reaches now + seconds (next frame when seconds <= 0).
// Stands still while the time scale is 0.
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::RegisterWait(h, WaitKind::GameSeconds, seconds, nullptr, nullptr);
    }
    void await_resume() const noexcept {}
};

// Real time: goes on while the game is paused.
struct WaitRealSeconds {
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::RegisterWait(h, WaitKind::RealSeconds, seconds, nullptr, nullptr);
    }
    void await_resume() const noexcept {}
};

// Resumes after the next fixed step's FixedUpdate and trigger contacts.
struct WaitFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::RegisterWait(h, WaitKind::FixedStep, 0, nullptr, nullptr); }
    void await_resume() const noexcept {}
};

// Resumes after drawing, before deferred destroys.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::RegisterWait(h, WaitKind::EndOfFrame, 0, nullptr, nullptr); }
    void await_resume() const noexcept {}
};

// Checked once per frame from the next frame on; resumes in the first frame the predicate holds. The
// predicate lives in the awaiter, which lives in the suspended frame, so waiting allocates nothing.
template <typename Predicate> struct WaitUntil {
    explicit WaitUntil(Predicate p) : predicate(std::move(p)) {}
    Predicate predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { detail::RegisterWait(h, WaitKind::Until, 0, &Check, this); }
    void await_resume() const noexcept {}
    static bool Check(void* self) { return static_cast<WaitUntil*>(self)->predicate(); }
};
template <typename Predicate> WaitUntil(Predicate) -> WaitUntil<Predicate>;

// Goes on at once while the predicate is false; otherwise looks at it again in each frame and goes on in the
// first one it is false. It does what `while (predicate()) co_await NextFrame();` does, in the same order
// among the other waits (each frame it takes its place again at the end, as that loop would), without
// resuming the routine each frame.
template <typename Predicate> struct WaitWhile {
    explicit WaitWhile(Predicate p) : predicate(std::move(p)) {}
    Predicate predicate;
    bool await_ready() { return !predicate(); }
    void await_suspend(Routine::Handle h) { detail::RegisterWait(h, WaitKind::While, 0, &Check, this); }
    void await_resume() const noexcept {}
    static bool Check(void* self) { return static_cast<WaitWhile*>(self)->predicate(); }
};
template <typename Predicate> WaitWhile(Predicate) -> WaitWhile<Predicate>;

} // namespace vh
