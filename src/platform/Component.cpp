/*
 * Carries out a component's own switches: enabling, taking per-frame hooks in or out of dispatch,
 * and running routines. The flags are kept in the component, while the world does the enabling,
 * queues dispatch changes and holds the routine scheduler.
 */
#include "platform/Component.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace vh {

Component::~Component() = default;

const std::string& Component::GetName() const {
    return object_->name;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy() && !object_->IsDormant();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Until the component is awake, or while its object is inactive or dormant, only the flag
    // changes and no callback runs from here.
    if (!awoken_ || !object_->activeInHierarchy() || object_->IsDormant())
        return;
    if (enabled)
        world().EnableComponent(*this);
    else
        OnDisable();
}

void Component::SetHookDispatched(Hook hook, bool dispatched) {
    // Switching on is masked by typeHooks_, so a hook the type does not override cannot be added;
    // with hooks_ at 6, removing kLateUpdate (4) leaves 2.
    const uint8_t hooks =
        dispatched ? static_cast<uint8_t>(hooks_ | (typeHooks_ & hook)) : static_cast<uint8_t>(hooks_ & ~hook);
    if (hooks == hooks_)
        return;
    hooks_ = hooks;
    if (object_) {
        object_->GatherHooks();
        world().QueueDispatch(*object_);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!object_->activeInHierarchy() || object_->destroying_) {
        // Matches what a player would see: nothing happens, and the designer is told why.
        Log::Warning("Routine couldn't be started because the object '" + object_->name + "' is inactive", this);
        return {};
    }
    return world().routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    world().routines().Stop(handle);
}
void Component::StopAllRoutines() {
    world().routines().StopAllOf(this);
}
bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return world().routines().IsRunning(handle);
}

} // namespace vh
