/*
 * Keeps the light listed in its world's RenderWorld while enabled; registered_ prevents a second
 * Add and a Remove without one.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderWorld.h"

namespace vh {

void Light::OnEnable() {
    if (!registered_)
        RenderWorld::Of(world()).Add(this);
    registered_ = true;
}

void Light::OnDisable() {
    if (registered_)
        RenderWorld::Of(world()).Remove(this);
    registered_ = false;
}

Light::~Light() {
    if (registered_)
        RenderWorld::Of(world()).Remove(this);
}

} // namespace vh
