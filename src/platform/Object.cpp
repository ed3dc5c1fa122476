/*
 * The destructor nulls the shared target before dropping the object's own count.
 */
#include "platform/Object.h"

namespace vh {

Object::~Object() {
    handle_->target = nullptr;
    detail::ReleaseHandle(handle_);
}

detail::HandleBlock* Object::AcquireHandle() {
    ++handle_->refs;
    return handle_;
}

} // namespace vh
