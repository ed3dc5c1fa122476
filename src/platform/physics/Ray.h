// A half-line in world space: the shape of every ray query and of Camera::ScreenPointToRay.
#pragma once

#include "platform/Vector3.h"

namespace vh {

struct Ray {
    Vector3 origin;
    // Always of unit length (zero when built from a zero direction), so GetPoint takes world distances.
    Vector3 direction;

    Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace vh
