// Where the scene is seen from for one frame: view and projection matrices (column-major, OpenGL clip
// conventions), the eye position and the clear colour. Built from the main camera, or from a placement for
// tests and tools.
#pragma once

#include "platform/Color.h"
#include "platform/Quaternion.h"
#include "platform/Vector3.h"

namespace vh {

class Camera;

struct RenderView {
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Vector3 position;
    Color background{0.19f, 0.30f, 0.47f, 1.0f};

    // Camera axes in world space, read back from the view matrix (billboards face the eye with them).
    Vector3 right() const { return {view[0], view[4], view[8]}; }
    Vector3 up() const { return {view[1], view[5], view[9]}; }
    Vector3 forward() const { return {-view[2], -view[6], -view[10]}; }

    // A perspective view from a placement; the world is left-handed (z forward), GL looks down -z.
    static RenderView FromPlacement(Vector3 eye, Quaternion rotation, float fieldOfView, float aspect,
                                    float nearPlane = 0.3f, float farPlane = 1000.0f);
    // The camera's own matrices, eye and background, for a target of the given aspect ratio.
    static RenderView FromCamera(const Camera& camera, float aspect);
    static RenderView LookAt(Vector3 eye, Vector3 target, float fieldOfView, float aspect, float nearPlane = 0.3f,
                             float farPlane = 1000.0f);
};

} // namespace vh
