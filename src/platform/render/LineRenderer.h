// A polyline drawn as a ribbon that faces the camera: points, a width and a colour that run from start to
// end. Points are world positions, or local to the object when useWorldSpace is off.
#pragma once

#include "platform/Vector3.h"
#include "platform/render/Renderer.h"

#include <vector>

namespace vh {

class LineRenderer : public Renderer {
public:
    Kind kind() const override { return Kind::Line; }

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points start at the origin; dropped points are gone.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored with a warning, as the level code expects no errors.
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<Vector3>& positions() const { return positions_; }
    // The points in world space, whichever space they were given in.
    std::vector<Vector3> WorldPositions() const;

    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    // Above 0 the line is drawn as a beam: a white-hot core inside a soft halo this many widths wider.
    float glow = 0.0f;
    void SetWidth(float start, float end) {
        startWidth = start;
        endWidth = end;
    }
    void SetColors(Color start, Color end) {
        startColor = start;
        endColor = end;
    }

private:
    std::vector<Vector3> positions_{Vector3::zero(), Vector3::zero()};
};

} // namespace vh
