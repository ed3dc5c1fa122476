/*
 * Keeps the blur registered with its world's RenderWorld while enabled; `registered_` prevents
 * double adds and lets the destructor withdraw it.
 */
#include "platform/render/ScreenBlur.h"

#include "platform/render/RenderWorld.h"

namespace vh {

void ScreenBlur::OnEnable() {
    if (!registered_)
        RenderWorld::Of(world()).Add(this);
    registered_ = true;
}

void ScreenBlur::OnDisable() {
    if (registered_)
        RenderWorld::Of(world()).Remove(this);
    registered_ = false;
}

ScreenBlur::~ScreenBlur() {
    if (registered_)
        RenderWorld::Of(world()).Remove(this);
}

} // namespace vh
