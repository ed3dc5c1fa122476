// The engine's own content types. The transform is part of every object entry and needs no registration;
// each engine component that designers place in files gets one line here.
#include "platform/assets/ContentRegistry.h"

namespace vh {

void RegisterPlatformTypes(ContentRegistry& registry) {
    // Colliders (platform/physics) and UI widgets (platform/ui) register here, e.g.
    // registry.RegisterComponent<SphereCollider>("SphereCollider");
    (void)registry;
}

} // namespace vh
