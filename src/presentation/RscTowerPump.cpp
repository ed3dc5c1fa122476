/*
 * Lowers the object from the local position saved in Start by a rectified sine; with mag 1 it dips
 * one unit at most.
 */
#include "presentation/RscTowerPump.h"

#include "platform/World.h"

#include <cmath>

namespace vh {

void RscTowerPump::Start() {
    thisT = &transform();
    origin = transform().localPosition();
}

void RscTowerPump::Update() {
    Transform* t = thisT.Get();
    if (!t)
        return;
    float dip = mag * std::fabs(std::sin(world().time.time * speed));
    t->SetLocalPosition({origin.x, origin.y - dip, origin.z});
}

} // namespace vh
