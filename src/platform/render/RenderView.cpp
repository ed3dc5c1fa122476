/*
 * Turns an eye placement or a camera into the matrices for one frame. LookAt only works out a
 * rotation and hands over to FromPlacement, while FromCamera takes its matrices from the camera
 * and also copies the background, which the other two leave at its default.
 */
#include "platform/render/RenderView.h"

#include "platform/Transform.h"
#include "platform/render/Camera.h"

#include <cmath>

namespace vh {

RenderView RenderView::FromPlacement(Vector3 eye, Quaternion rotation, float fieldOfView, float aspect, float nearPlane,
                                     float farPlane) {
    RenderView v;
    v.position = eye;
    Vector3 r = rotation * Vector3::right();
    Vector3 u = rotation * Vector3::up();
    Vector3 f = rotation * Vector3::forward();
    float* m = v.view;
    // The rows are the camera's axes, and the last column moves the eye to the origin. Forward is
    // negated so that points ahead get a negative z.
    m[0] = r.x, m[4] = r.y, m[8] = r.z, m[12] = -Vector3::Dot(r, eye);
    m[1] = u.x, m[5] = u.y, m[9] = u.z, m[13] = -Vector3::Dot(u, eye);
    m[2] = -f.x, m[6] = -f.y, m[10] = -f.z, m[14] = Vector3::Dot(f, eye);
    m[3] = 0, m[7] = 0, m[11] = 0, m[15] = 1;

    // The field of view is vertical: 90 degrees gives t = 1, and an aspect of 2 then halves the x
    // scale to 0.5.
    float t = 1.0f / std::tan(fieldOfView * 0.5f * 0.017453292519943295f);
    float* p = v.projection;
    for (int i = 0; i < 16; ++i)
        p[i] = 0.0f;
    p[0] = t / (aspect > 0.0f ? aspect : 1.0f);
    p[5] = t;
    // Maps the near plane to depth -1 and the far plane to 1 after the divide by w, so the two
    // distances must differ.
    p[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    p[11] = -1.0f;
    p[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    return v;
}

RenderView RenderView::FromCamera(const Camera& camera, float aspect) {
    RenderView v;
    camera.ViewMatrix(v.view);
    camera.ProjectionMatrix(aspect, v.projection);
    v.position = camera.transform().position();
    v.background = camera.backgroundColor;
    return v;
}

RenderView RenderView::LookAt(Vector3 eye, Vector3 target, float fieldOfView, float aspect, float nearPlane,
                              float farPlane) {
    return FromPlacement(eye, Quaternion::LookRotation(target - eye), fieldOfView, aspect, nearPlane, farPlane);
}

} // namespace vh
