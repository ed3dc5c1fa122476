// Counts heap allocations of a benchmark program, so a hot path that starts allocating shows up as a
// non-zero counter. Include in exactly one file of a program: it replaces the global operator new.
#pragma once

#include <atomic>
#include <cstddef>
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

// Every form of new is replaced and counted (the library's temporary buffers take the no-throw one, aligned
// types the aligned one), and each allocates with malloc or aligned_alloc, so every delete frees with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace vh::bench {
inline void* CountedAllocation(std::size_t size, std::size_t align) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_onAllocation)
        g_onAllocation(size);
    if (size == 0)
        size = 1;
    if (align <= alignof(std::max_align_t))
        return std::malloc(size);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}
inline void* CountedOrThrow(std::size_t size, std::size_t align) {
    if (void* p = CountedAllocation(size, align))
        return p;
    throw std::bad_alloc();
}
} // namespace vh::bench

void* operator new(std::size_t size) {
    return vh::bench::CountedOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
    return vh::bench::CountedOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return vh::bench::CountedOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return vh::bench::CountedOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return vh::bench::CountedAllocation(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return vh::bench::CountedAllocation(size, 0);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return vh::bench::CountedAllocation(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return vh::bench::CountedAllocation(size, static_cast<std::size_t>(align));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
