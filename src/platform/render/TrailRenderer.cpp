#include "platform/render/TrailRenderer.h"

#include "platform/Transform.h"
#include "platform/World.h"

namespace vh {

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    Record();
}

void TrailRenderer::LateUpdate() {
    Record();
}

void TrailRenderer::Record() {
    // Recorded after everything moved this frame, in game time, so a paused game keeps its trails still.
    const double now = world().time.timeD;
    while (!points_.empty() && now - points_.front().birthTime > static_cast<double>(time))
        points_.pop_front();
    if (!emitting)
        return;
    Vector3 here = transform().position();
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, now});
}

} // namespace vh
