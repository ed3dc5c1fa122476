// A ribbon left behind a moving object: it records the object's position as it moves and lets each point
// fade out `time` game seconds after it was laid.
#pragma once

#include "platform/Vector3.h"
#include "platform/render/Renderer.h"

#include <deque>

namespace vh {

class TrailRenderer : public Renderer {
public:
    Kind kind() const override { return Kind::Trail; }

    struct Point {
        Vector3 position;
        double birthTime; // game time when it was laid
    };

    float time = 0.5f;
    float startWidth = 0.2f; // at the object
    float endWidth = 0.0f;   // at the oldest point
    Color startColor = Color::white();
    Color endColor = Color{1, 1, 1, 0};
    // A new point is laid once the object has moved this far from the last one.
    float minVertexDistance = 0.1f;
    bool emitting = true;

    const std::deque<Point>& points() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }
    // Forgets every point, e.g. when a pooled projectile is reused.
    void Clear() { points_.clear(); }

    void OnEnable() override;
    void LateUpdate() override;

private:
    void Record();
    std::deque<Point> points_;
};

} // namespace vh
