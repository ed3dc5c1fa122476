#include "platform/Object.h"

namespace vh {

Object::~Object() {
    if (handle_) {
        handle_->target = nullptr;
        detail::ReleaseHandle(handle_);
    }
}

detail::HandleBlock* Object::AcquireHandle() {
    if (!handle_)
        handle_ = new detail::HandleBlock{this, 1};
    ++handle_->refs;
    return handle_;
}

} // namespace vh
