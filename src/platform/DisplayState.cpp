// The per-world request of screen settings.
#include "platform/DisplayState.h"

namespace vh {

DisplayRequest DisplayRequest::From(const PlayerSettings& settings) {
    DisplayRequest r;
    r.fullscreen = settings.fullscreen;
    r.windowWidth = settings.windowWidth;
    r.windowHeight = settings.windowHeight;
    r.msaa = settings.msaa;
    r.shadows = settings.shadows;
    r.textScale = settings.textScale;
    r.palette = settings.palette;
    return r;
}

// The first call for a world without this system adds it with the default request; later calls
// find that same one.
DisplayState& DisplayState::Of(World& world) {
    if (auto* state = world.GetSystem<DisplayState>())
        return *state;
    return world.AddSystem<DisplayState>();
}

const DisplayRequest& DisplayState::RequestOf(const World* world) {
    // Static, so the reference handed back stays valid after the call; the lookup here adds no
    // system to the world.
    static const DisplayRequest fallback;
    const DisplayState* state = world ? world->GetSystem<DisplayState>() : nullptr;
    return state ? state->request() : fallback;
}

void DisplayState::Request(const DisplayRequest& request) {
    // Repeating the current request leaves the revision alone, so readers have nothing to reapply.
    if (request == request_)
        return;
    request_ = request;
    ++revision_;
}

} // namespace vh
