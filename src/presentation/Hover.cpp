/*
 * Moves the object each frame by a sine of game time, shifted by the random offset that Start
 * picks.
 */
#include "presentation/Hover.h"

#include "platform/Transform.h"
#include "platform/World.h"

#include <cmath>

namespace vh {

void Hover::Start() {
    offset = world().random.Range(-5.0f, 5.0f);
}

void Hover::Update() {
    const Time& time = world().time;
    transform().Translate(Vector3::up() * (0.018f * std::sin(offset + time.time * 6.5f) * time.deltaTime), Space::Self);
}

} // namespace vh
