// Base of everything the scene owns (objects and components): a name, an instance id and the handle block
// that weak references watch, so a reference reads null once its target is destroyed.
#pragma once

#include <cstdint>
#include <string>

namespace vh {

class Object;

namespace detail {

// Shared by an object and every Ref to it. The object clears `target` when it dies; the block itself lives
// until the last Ref lets go.
struct HandleBlock {
    Object* target;
    uint32_t refs;
};

} // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int GetInstanceID() const { return instanceId_; }
    virtual const std::string& GetName() const = 0;

    detail::HandleBlock* AcquireHandle();

protected:
    // The handle block is made with the object, not with the first Ref to it: a pooled creep first aimed at
    // in the middle of a wave then costs no allocation.
    Object() : handle_(new detail::HandleBlock{this, 1}) {}

private:
    friend class World;
    // Never null: made in the constructor.
    detail::HandleBlock* handle_;
    int instanceId_ = 0;
};

namespace detail {

inline void ReleaseHandle(HandleBlock* block) {
    if (block && --block->refs == 0)
        delete block;
}

} // namespace detail

} // namespace vh
