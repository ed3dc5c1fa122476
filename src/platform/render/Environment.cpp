/*
 * Keeps the component listed in its world's RenderWorld while it is enabled and takes it out on
 * disable or destruction; registered_ pairs each Add with one Remove.
 */
#include "platform/render/Environment.h"

#include "platform/render/RenderWorld.h"

namespace vh {

const EnvironmentSettings& EnvironmentSettings::Fallback() {
    static const EnvironmentSettings fallback = [] {
        EnvironmentSettings e;
        e.drawSky = false;
        // Equal sky and ground colours cancel the blend by facing; fields not set here keep their
        // defaults.
        e.skyAmbient = e.groundAmbient = Color{0.35f, 0.35f, 0.38f, 1.0f};
        e.fogDensity = 0.0f;
        return e;
    }();
    return fallback;
}

void Environment::OnEnable() {
    if (!registered_)
        RenderWorld::Of(world()).Add(this);
    registered_ = true;
}

void Environment::OnDisable() {
    if (registered_)
        RenderWorld::Of(world()).Remove(this);
    registered_ = false;
}

Environment::~Environment() {
    if (registered_)
        RenderWorld::Of(world()).Remove(this);
}

} // namespace vh
