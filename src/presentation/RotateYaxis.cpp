/*
 * Spins the transform cached in Awake about world up, scaled by frame time.
 */
#include "presentation/RotateYaxis.h"

#include "platform/World.h"

namespace vh {

void RotateYaxis::Update() {
    if (Transform* t = thisT.Get())
        t->Rotate({0.0f, speed * world().time.deltaTime * 35.0f, 0.0f}, Space::World);
}

} // namespace vh
