// A view into the world: projection settings, conversions between world and screen points, and the matrices
// the renderer draws with. Screen points are pixels from the bottom-left corner, y up; z is the depth along
// the camera's forward axis.
#pragma once

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/physics/Ray.h"

namespace vh {

class World;

class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    // On a screen narrower than this aspect (width / height) the view widens to keep that aspect's breadth in
    // sight, so an upright phone still shows the whole field; 0 keeps the vertical field as authored.
    float keepWidthAspect = 0.0f;
    // How wide (vertical, degrees) that widening may go before the sides are cropped after all.
    float maxWidenedFieldOfView = 100.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view's height, world units
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 1.0f};
    // Cameras draw in increasing depth: a higher one draws over a lower one.
    float depth = 0.0f;

    // The screen in pixels (the input state's screen size).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // From the near plane through the screen point (its z is ignored).
    Ray ScreenPointToRay(Vector3 screenPoint) const;
    // Pixels from the bottom-left corner, z = depth along the forward axis (negative behind the camera).
    Vector3 WorldToScreenPoint(Vector3 position) const;
    // The world point at depth screenPoint.z in front of the camera under the screen point.
    Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;

    // Column-major matrices in OpenGL's clip conventions. The world is left-handed with the camera looking
    // along +z; the view matrix mirrors z so that eye space is OpenGL's right-handed one, looking along -z,
    // and the projection is then the usual perspective (or orthographic) one with depth in [-1, 1].
    void ViewMatrix(float out[16]) const;
    void ProjectionMatrix(float aspectRatio, float out[16]) const;

    // The first enabled camera on an active object tagged "MainCamera", in scene order; null if none.
    static Camera* main(const World& world);

    // The vertical field of view drawn at an aspect, degrees: the authored one unless widened.
    float FieldOfViewAt(float aspectRatio) const;

private:
    // Half the view's height at depth 1 for a perspective view at an aspect.
    float HalfHeightAt(float aspectRatio) const;
    // Half the view's width and height at depth 1 (perspective) or in world units (orthographic).
    void HalfExtents(float& halfWidth, float& halfHeight) const;
};

} // namespace vh
