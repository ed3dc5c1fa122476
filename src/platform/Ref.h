// Weak handle to a scene object or component. It is the only way to keep hold of one across frames: it
// compares equal to null once the target is destroyed.
#pragma once

#include "platform/Object.h"

#include <cstddef>
#include <functional>

namespace vh {

// Handles copied from one another share a counted block, and Get reads the target through it, so
// they turn null together.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Keeps the block from AcquireHandle without touching refs; only copying a handle adds a count
    // here.
    Ref(T* target) : block_(target ? static_cast<Object*>(target)->AcquireHandle() : nullptr) {}
    // Goes through Get, so converting a handle whose target is gone gives an empty one.
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}
    Ref(const Ref& o) : block_(o.block_) {
        if (block_)
            ++block_->refs;
    }
    // The count moves over with the pointer; the source is emptied so its destructor does not
    // release it again.
    Ref(Ref&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
    Ref& operator=(const Ref& o) {
        if (this != &o) {
            if (o.block_)
                ++o.block_->refs;
            detail::ReleaseHandle(block_);
            block_ = o.block_;
        }
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            detail::ReleaseHandle(block_);
            block_ = o.block_;
            o.block_ = nullptr;
        }
        return *this;
    }
    ~Ref() { detail::ReleaseHandle(block_); }

    T* Get() const { return block_ && block_->target ? static_cast<T*>(block_->target) : nullptr; }
    T* operator->() const { return Get(); }
    // The target must be alive, since Get returns null otherwise.
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    template <typename U> bool operator==(const Ref<U>& o) const {
        // Two handles with no live target are equal, even if they once referred to different
        // objects.
        return static_cast<const Object*>(Get()) == static_cast<const Object*>(o.Get());
    }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() {
        detail::ReleaseHandle(block_);
        // Without this the destructor would release the same count twice.
        block_ = nullptr;
    }

private:
    detail::HandleBlock* block_ = nullptr;
};

} // namespace vh
