#include "presentation/SelfDeactivator.h"

#include "core/ObjectPoolManager.h"
#include "platform/World.h"

namespace vh {

void SelfDeactivator::OnEnable() {
    // Each spawn from the pool enables the object again, so each gets its own countdown.
    StartRoutine(DeactivateRoutine());
}

Routine SelfDeactivator::DeactivateRoutine() {
    co_await WaitSeconds(duration);
    if (useObjectPool)
        ObjectPoolManager::Unspawn(&sceneObject());
    else
        world().Destroy(&sceneObject());
}

} // namespace vh
