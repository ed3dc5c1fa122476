/*
 * Checks indices before touching the point list and converts to world space only on request, so
 * stored points stay in the space they were given in.
 */
#include "platform/render/LineRenderer.h"

#include "platform/Log.h"
#include "platform/Transform.h"

#include <algorithm>

namespace vh {

void LineRenderer::SetPositionCount(int count) {
    // A negative count empties the list.
    positions_.resize(static_cast<size_t>(std::max(0, count)));
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) {
        Log::Warning("LineRenderer.SetPosition index " + std::to_string(index) + " is out of bounds", this);
        return;
    }
    positions_[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    // Out of range reads as the origin, without SetPosition's warning.
    if (index < 0 || index >= positionCount())
        return Vector3::zero();
    return positions_[static_cast<size_t>(index)];
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    if (useWorldSpace)
        return positions_;
    // Computed afresh on each call, so the result follows a moving object.
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    for (Vector3 p : positions_)
        out.push_back(transform().TransformPoint(p));
    return out;
}

} // namespace vh
