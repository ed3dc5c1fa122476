// Counts heap allocations of a benchmark program, so a hot path that starts allocating shows up as a
// non-zero counter. Include in exactly one file of a program: it replaces the global operator new.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace vh::bench {
inline std::atomic<long> g_allocations{0};
// Called on every allocation when set (a bench that hunts down what still allocates prints where).
inline void (*g_onAllocation)(std::size_t size) = nullptr;
inline long Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
} // namespace vh::bench

// The replacement new allocates with malloc, so the matching deletes free with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    vh::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (vh::bench::g_onAllocation)
        vh::bench::g_onAllocation(size);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
