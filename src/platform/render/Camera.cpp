#include "platform/render/Camera.h"

#include "platform/SceneObject.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vh {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
} // namespace

int Camera::pixelWidth() const {
    return world().input.screenWidth;
}

int Camera::pixelHeight() const {
    return world().input.screenHeight;
}

float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

float Camera::HalfHeightAt(float aspectRatio) const {
    const float authored = std::tan(fieldOfView * 0.5f * kDegToRad);
    if (keepWidthAspect <= 0.0f || aspectRatio <= 0.0f || aspectRatio >= keepWidthAspect)
        return authored;
    const float widest = std::max(authored, std::tan(std::min(maxWidenedFieldOfView, 170.0f) * 0.5f * kDegToRad));
    return std::min(authored * keepWidthAspect / aspectRatio, widest);
}

float Camera::FieldOfViewAt(float aspectRatio) const {
    return 2.0f * std::atan(HalfHeightAt(aspectRatio)) / kDegToRad;
}

void Camera::HalfExtents(float& halfWidth, float& halfHeight) const {
    const float a = aspect();
    halfHeight = orthographic ? orthographicSize : HalfHeightAt(a);
    halfWidth = halfHeight * a;
}

Ray Camera::ScreenPointToRay(Vector3 screenPoint) const {
    float hw, hh;
    HalfExtents(hw, hh);
    int w = pixelWidth(), h = pixelHeight();
    float nx = w > 0 ? 2.0f * screenPoint.x / static_cast<float>(w) - 1.0f : 0.0f;
    float ny = h > 0 ? 2.0f * screenPoint.y / static_cast<float>(h) - 1.0f : 0.0f;
    Transform& t = transform();
    Quaternion q = t.rotation();
    if (orthographic) {
        Vector3 local{nx * hw, ny * hh, nearClipPlane};
        return Ray(t.position() + q * local, q * Vector3::forward());
    }
    Vector3 local{nx * hw, ny * hh, 1.0f};
    return Ray(t.position() + q * (local * nearClipPlane), q * local);
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const {
    float hw, hh;
    HalfExtents(hw, hh);
    Transform& t = transform();
    Vector3 local = Quaternion::Inverse(t.rotation()) * (position - t.position());
    float nx, ny;
    if (orthographic) {
        nx = local.x / hw;
        ny = local.y / hh;
    } else {
        // A point in the camera's own plane has no screen position; report the centre rather than infinity.
        float z = local.z != 0.0f ? local.z : 1e-20f;
        nx = local.x / (z * hw);
        ny = local.y / (z * hh);
    }
    return {(nx + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
            (ny + 1.0f) * 0.5f * static_cast<float>(pixelHeight()), local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPoint) const {
    float hw, hh;
    HalfExtents(hw, hh);
    int w = pixelWidth(), h = pixelHeight();
    float nx = w > 0 ? 2.0f * screenPoint.x / static_cast<float>(w) - 1.0f : 0.0f;
    float ny = h > 0 ? 2.0f * screenPoint.y / static_cast<float>(h) - 1.0f : 0.0f;
    float z = screenPoint.z;
    Vector3 local = orthographic ? Vector3{nx * hw, ny * hh, z} : Vector3{nx * hw * z, ny * hh * z, z};
    Transform& t = transform();
    return t.position() + t.rotation() * local;
}

void Camera::ViewMatrix(float out[16]) const {
    Transform& t = transform();
    Quaternion q = t.rotation();
    Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
    Vector3 p = t.position();
    // Rows: right, up, -forward (the mirror into OpenGL's eye space); the last column moves the eye to 0.
    const Vector3 rows[3] = {r, u, -f};
    for (int row = 0; row < 3; ++row) {
        out[0 * 4 + row] = rows[row].x;
        out[1 * 4 + row] = rows[row].y;
        out[2 * 4 + row] = rows[row].z;
        out[3 * 4 + row] = -Vector3::Dot(rows[row], p);
    }
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

void Camera::ProjectionMatrix(float aspectRatio, float out[16]) const {
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0f;
    float n = nearClipPlane, f = farClipPlane;
    if (orthographic) {
        float top = orthographicSize, right = orthographicSize * aspectRatio;
        out[0] = 1.0f / right;
        out[5] = 1.0f / top;
        out[10] = -2.0f / (f - n);
        out[14] = -(f + n) / (f - n);
        out[15] = 1.0f;
        return;
    }
    float cot = 1.0f / HalfHeightAt(aspectRatio);
    out[0] = cot / aspectRatio;
    out[5] = cot;
    out[10] = (f + n) / (n - f);
    out[11] = -1.0f;
    out[14] = 2.0f * f * n / (n - f);
}

namespace {

// Every woken camera still alive, in every world: a handful, where the world holds thousands of objects.
std::vector<Camera*>& WokenCameras() {
    // Never freed: a component destroyed after the program's statics still finds it.
    static auto* cameras = new std::vector<Camera*>;
    return *cameras;
}

// As the walk sees it: objects of scenes outside the scene list (content templates, a scene being built)
// are not found.
bool IsMainCandidate(const World& world, const Camera& camera) {
    if (!camera.isActiveAndEnabled() || !camera.sceneObject().CompareTag("MainCamera"))
        return false;
    return world.IsListed(camera.sceneObject().scene());
}

} // namespace

Camera::~Camera() {
    std::erase(WokenCameras(), this);
}

void Camera::Register() {
    auto& cameras = WokenCameras();
    if (std::find(cameras.begin(), cameras.end(), this) == cameras.end())
        cameras.push_back(this);
}

void Camera::Awake() {
    Register();
}

void Camera::OnEnable() {
    Register();
}

Camera* Camera::main(const World& world) {
    // Asked by every overlay every frame. One candidate among the woken cameras is the answer; with none or
    // several, scene order decides, which only the walk knows.
    Camera* only = nullptr;
    for (Camera* camera : WokenCameras()) {
        if (&camera->world() != &world || !IsMainCandidate(world, *camera))
            continue;
        if (only)
            return FindMain(world);
        only = camera;
    }
    return only ? only : FindMain(world);
}

Camera* Camera::FindMain(const World& world) {
    return world.FindFirstComponent<Camera>([](const Camera& camera) {
        return camera.isActiveAndEnabled() && camera.sceneObject().CompareTag("MainCamera");
    });
}

} // namespace vh
