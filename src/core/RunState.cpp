// The per-world run state.
#include "core/RunState.h"

namespace vh {

RunState& RunState::Of(World& world) {
    if (RunState* state = world.GetSystem<RunState>())
        return *state;
    return world.AddSystem<RunState>();
}

// Goes through Of, so a world that has no run state yet gets one here.
RunState* RunState::Current() {
    World* world = World::Current();
    return world ? &Of(*world) : nullptr;
}

} // namespace vh
