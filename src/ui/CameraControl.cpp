/*
 * Turns player input into movement of the camera rig once per frame. Update first picks a pan time
 * step, then lets touch, mouse, keys and screen edges move or turn the pivot directly, and clamps
 * the pivot's ground position last so that it bounds whatever they did. Zoom takes a detour: wheel
 * and pinch change a wished depth, currentZoom, and the camera's local z eases toward it. That
 * depth is negative, because the camera sits behind the pivot. The static calls act on the rig
 * stored in instance and do nothing without one.
 */
#include "ui/CameraControl.h"

#include "building/BuildManager.h"
#include "core/Kelvo.h"
#include "platform/Mathf.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/ScreenBlur.h"
#include "ui/UI.h"
#include "ui/UIMainControl.h"

#include <cmath>

namespace vh {

namespace {
// Maps an angle above 180 to its negative equal, so 350 becomes -10 and can be compared with the
// pitch limits.
float Signed(float degrees) {
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}
} // namespace

void CameraControl::Awake() {
    thisT = &transform();
    instance = this;
    if (Camera* cam = Camera::main(world())) {
        camT = &cam->transform();
        blurEffect = cam->sceneObject().GetComponent<ScreenBlur>();
    }
}

void CameraControl::OnEnable() {
    fpsToken_ = Kelvo::onFPSModeE.Subscribe([this](bool flag) { fpsOn = flag; });
}

void CameraControl::OnDisable() {
    fpsToken_.Reset();
}

// The check keeps a rig that has been replaced from clearing the pointer to its successor.
void CameraControl::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

// Looks for the main camera again in case Awake found none. The limits are narrowed before the
// first Update: a pitch below 90 keeps the view from pointing straight down, where yaw and roll
// can't be told apart, and a zoom distance of at least 1 keeps the camera off the pivot. The
// wished depth starts at the camera's placed depth, so the first frame has no jump unless that
// lies outside the limits.
void CameraControl::Start() {
    if (!camT) {
        if (Camera* cam = Camera::main(world())) {
            camT = &cam->transform();
            blurEffect = cam->sceneObject().GetComponent<ScreenBlur>();
        }
    }
    minRotateAngle = std::max(10.0f, minRotateAngle);
    maxRotateAngle = std::min(89.0f, maxRotateAngle);
    minZoomDistance = std::max(1.0f, minZoomDistance);
    if (Transform* cam = camT.Get())
        currentZoom = cam->localPosition().z;
}

float CameraControl::Pitch() const {
    return Signed(transform().rotation().eulerAngles().x);
}
float CameraControl::Yaw() const {
    return transform().rotation().eulerAngles().y;
}

void CameraControl::Update() {
    if (fpsOn)
        return;
    // Pan steps use deltaT, worked out here before any input is read. At double speed a scaled
    // frame of 0.04 becomes 0.02. Any scale below 1, not just a pause, gets the fixed step.
    const Time& time = world().time;
    const float frameTime = time.deltaTime;
    // Panning keeps its speed whatever the time scale: a fixed step while paused, no boost in fast forward.
    if (time.timeScale == 1.0f)
        deltaT = frameTime;
    else if (time.timeScale < 1.0f)
        deltaT = 0.015f;
    else
        deltaT = frameTime / time.timeScale;

    // Skipping the call also holds the pan glide and the pinch speed as they are until it runs
    // again. Pinch and zoom take unscaled time, so they go on while the game is paused.
    if (!UI::IsCursorOnUI(0) && !BuildManager::InDragNDrop())
        TouchInput(time.unscaledDeltaTime > 0.0f ? time.unscaledDeltaTime : deltaT);
    MouseRotate();
    KeyPan();
    EdgePan();
    Zoom(time.unscaledDeltaTime > 0.0f ? time.unscaledDeltaTime : deltaT);

    Vector3 p = transform().position();
    p.x = Mathf::Clamp(p.x, minPosX, maxPosX);
    p.z = Mathf::Clamp(p.z, minPosZ, maxPosZ);
    transform().SetPosition(p);
}

void CameraControl::TouchInput(float frameTime) {
    const Input& in = world().input;
    const Quaternion yawOnly = Quaternion::Euler(0.0f, Yaw(), 0.0f);
    if (enableTouchPan) {
        if (in.touchCount() == 1 && in.GetTouch(0).phase == TouchPhase::Moved && touchPanAllowed_) {
            Vector2 pos = in.GetTouch(0).position;
            // The first moved frame of a touch has no earlier point to measure from, so it just
            // records one; measuring from the marker value would fling the view.
            if (!(lastTouchPos == kNoTouch)) {
                Vector3 delta(pos.x - lastTouchPos.x, pos.y - lastTouchPos.y, 0.0f);
                // A move of 100 between two readings gives 10, the value that must be exceeded
                // before the selected tower is dropped.
                moveMagnitude = delta.magnitude() * 0.1f;
                // Dragging the ground moves the view the other way; screen up is world forward.
                Vector3 screenDir = (delta * -1.0f).normalized();
                moveDir = Vector3(screenDir.x, 0.0f, screenDir.y);
            }
            lastTouchPos = Vector3(pos.x, pos.y, 0.0f);
            // A fast swipe is a pan, not a choice of tower.
            if (moveMagnitude > 10.0f)
                UIMainControl::ClearSelectedTower();
        } else if (in.touchCount() != 1) {
            // Lifting the finger or adding a second ends the stroke, so the next one-finger pan
            // starts from its own first point.
            lastTouchPos = kNoTouch;
        }
        // Runs with or without a finger down, which gives the glide. At a deltaT of 0.02 each
        // frame keeps 0.8 of the speed; the floor of 0 stops a long frame from reversing it.
        transform().Translate(yawOnly * moveDir * (moveMagnitude * panSpeed * deltaT), Space::World);
        moveMagnitude *= std::max(0.0f, 1.0f - 10.0f * deltaT);
    }
    if (enableTouchZoom) {
        if (in.touchCount() == 2 && in.GetTouch(0).phase == TouchPhase::Moved &&
            in.GetTouch(1).phase == TouchPhase::Moved) {
            const Touch& t1 = in.GetTouch(0);
            const Touch& t2 = in.GetTouch(1);
            // Subtracting each finger's own movement gives the separation one reading earlier.
            // Fingers going from 100 to 120 apart set a speed of 20, which raises currentZoom
            // toward 0 and brings the camera closer. Zoom clamps the result later.
            Vector2 previous = (t1.position - t1.deltaPosition) - (t2.position - t2.deltaPosition);
            Vector2 current = t1.position - t2.position;
            // Only fingers moving along their common line pinch; a sideways turn does not zoom.
            if (std::fabs(Vector2::Dot(previous.normalized(), current.normalized())) > 0.7f)
                touchZoomSpeed = current.magnitude() - previous.magnitude();
        }
        currentZoom += frameTime * zoomSpeed * touchZoomSpeed;
        touchZoomSpeed *= std::max(0.0f, 1.0f - 15.0f * frameTime);
    }
    if (enableTouchRotate && in.touchCount() == 2) {
        // Only the directions count, not the lengths. Two fingers moving right sum to 2, halved to
        // one rotationSpeed step of yaw per frame, while opposite movements cancel, so a straight
        // pinch doesn't turn the view.
        Vector2 s = in.GetTouch(0).deltaPosition.normalized() + in.GetTouch(1).deltaPosition.normalized();
        float pitch = Mathf::Clamp(Pitch() - s.y * 0.5f * rotationSpeed, minRotateAngle, maxRotateAngle);
        float yaw = Yaw() + s.x * 0.5f * rotationSpeed;
        transform().SetRotation(Quaternion::Euler(pitch, yaw, 0.0f));
    }
}

void CameraControl::MouseRotate() {
    if (!enableMouseRotate)
        return;
    const Input& in = world().input;
    Vector3 mouse = in.mousePosition();
    if (in.GetMouseButtonDown(1)) {
        initialMousePosX = mouse.x;
        initialMousePosY = mouse.y;
        // initialRotX holds the yaw, which horizontal mouse movement turns, and initialRotY the
        // pitch. Angles are worked out from the drag start rather than added up frame by frame.
        initialRotX = Yaw();
        initialRotY = Pitch();
    }
    if (!in.GetMouseButton(1))
        return;
    // A screen size of 0 would otherwise divide by zero below.
    const float width = static_cast<float>(std::max(1, in.screenWidth));
    const float height = static_cast<float>(std::max(1, in.screenHeight));
    float yaw = (mouse.x - initialMousePosX) * rotationSpeed + 0.1f * initialRotX / width + initialRotX;
    float pitch = (initialMousePosY - mouse.y) * rotationSpeed - 0.1f * initialRotY / height + initialRotY;
    // Past a limit the drag start moves along, so dragging back answers at once.
    if (pitch > maxRotateAngle) {
        // With a limit of 89 and a pitch of 95, the start drops by 6, so the same mouse position
        // now yields about 89 and moving back by 1 yields about 88.
        initialRotY -= pitch - maxRotateAngle;
        pitch = maxRotateAngle;
    } else if (pitch < minRotateAngle) {
        initialRotY += minRotateAngle - pitch;
        pitch = minRotateAngle;
    }
    transform().SetRotation(Quaternion::Euler(pitch, yaw, 0.0f));
}

void CameraControl::KeyPan() {
    if (!enableKeyPanning)
        return;
    const Input& in = world().input;
    // Turning by yaw alone keeps the step level; the full rotation would drive the pivot into the
    // ground when looking down.
    const Quaternion yawOnly = Quaternion::Euler(0.0f, Yaw(), 0.0f);
    if (float h = in.GetAxisRaw("Horizontal"); h != 0.0f)
        transform().Translate(yawOnly * Vector3::right() * (panSpeed * deltaT * h), Space::World);
    if (float v = in.GetAxisRaw("Vertical"); v != 0.0f)
        transform().Translate(yawOnly * Vector3::forward() * (panSpeed * deltaT * v), Space::World);
}

void CameraControl::EdgePan() {
    if (!enableMousePanning)
        return;
    const Input& in = world().input;
    // The first touch also moves the mouse position; edge panning is for a real pointer only.
    if (in.touchCount() > 0)
        return;
    const Vector3 mouse = in.mousePosition();
    const float w = static_cast<float>(mousePanningZoneWidth);
    const float step = panSpeed * deltaT;
    const Quaternion yawOnly = Quaternion::Euler(0.0f, Yaw(), 0.0f);
    // Speed factor along one screen axis. With a zone of 10 and a size of 1000, a pointer at 5
    // gives -1, 500 gives 0, 995 gives 1, and -2 or 1000 gives three times the speed. The outside
    // tests come before the zone tests, which would also match those positions.
    auto factor = [w](float p, float size) {
        if (p < 0.0f)
            return -3.0f;
        if (p <= w)
            return -1.0f;
        if (p >= size)
            return 3.0f;
        if (p >= size - w)
            return 1.0f;
        return 0.0f;
    };
    float fx = factor(mouse.x, static_cast<float>(in.screenWidth));
    float fy = factor(mouse.y, static_cast<float>(in.screenHeight));
    if (fx != 0.0f)
        transform().Translate(yawOnly * Vector3::right() * (fx * step), Space::World);
    if (fy != 0.0f)
        transform().Translate(yawOnly * Vector3::forward() * (fy * step), Space::World);
}

void CameraControl::Zoom(float frameTime) {
    const Input& in = world().input;
    if (enableMouseZoom) {
        if (float wheel = in.GetAxisRaw("Mouse ScrollWheel"); wheel != 0.0f)
            currentZoom = Mathf::Clamp(currentZoom + wheel * zoomSpeed, -maxZoomDistance, -minZoomDistance);
    }
    Transform* cam = camT.Get();
    if (!cam)
        return;
    Vector3 local = cam->localPosition();
    obstacle = false;
    if (avoidClipping) {
        // Where the camera would sit at the wished depth. The ray runs from the pivot to that
        // point and tests the terrain layer alone.
        Vector3 target = transform().TransformPoint(Vector3(0.0f, 0.0f, currentZoom));
        Vector3 dir = target - transform().position();
        RaycastHit hit;
        if (dir.magnitude() > 0.0f &&
            Physics::Get(world()).Raycast(transform().position(), dir.normalized(), hit, dir.magnitude(),
                                          LayerMask(1u << Kelvo::GetLayerTerrain()))) {
            obstacle = true;
            // Stops short of the ground: a hit at 10 puts the camera at -8.5. The rate is far
            // higher than the normal easing, and currentZoom keeps the wish, so the view slides
            // back once the way is clear.
            local.z = Mathf::Lerp(local.z, -0.85f * hit.distance, 50.0f * frameTime);
        }
    }
    if (!obstacle) {
        // Pinching adds to currentZoom without a limit, so it is bounded here.
        currentZoom = Mathf::Clamp(currentZoom, -maxZoomDistance, -minZoomDistance);
        local.z = Mathf::Lerp(local.z, currentZoom, 4.0f * frameTime);
    }
    cam->SetLocalPosition(local);
}

void CameraControl::Enable() {
    if (instance)
        instance->SetEnabled(true);
}
void CameraControl::Disable() {
    if (instance)
        instance->SetEnabled(false);
}

// Ignored in first-person mode. The position isn't clamped here; the next Update that runs brings
// it within the bounds.
void CameraControl::SetPosition(Vector3 newPos) {
    if (instance && !instance->fpsOn)
        instance->transform().SetPosition(newPos);
}

// Forgetting the last touch matters because a finger held down while panning is off doesn't clear
// it, and the view would jump on the first move afterwards.
void CameraControl::SetTouchPanEnabled(bool flag) {
    if (instance) {
        instance->touchPanAllowed_ = flag;
        instance->lastTouchPos = kNoTouch;
    }
}

void CameraControl::TurnBlurOn() {
    if (instance)
        FadeBlur(instance->blurEffect.Get(), 0.0f, 2.0f);
}
void CameraControl::TurnBlurOff() {
    if (instance)
        FadeBlur(instance->blurEffect.Get(), 2.0f, 0.0f);
}

void CameraControl::FadeBlur(ScreenBlur* blurEff, float startValue, float targetValue) {
    if (!instance || !blurEff)
        return;
    instance->StartRoutine(instance->FadeBlurRoutine(blurEff, startValue, targetValue));
}

// Fades over about a quarter of a second of real time, also while paused. The blur is fetched anew
// after each wait, since it may be gone by then.
Routine CameraControl::FadeBlurRoutine(Ref<ScreenBlur> blur, float startValue, float targetValue) {
    if (ScreenBlur* b = blur.Get())
        b->SetEnabled(true);
    float t = 0.0f;
    while (t < 1.0f) {
        if (ScreenBlur* b = blur.Get())
            b->SetStrength(Mathf::Lerp(startValue, targetValue, t));
        co_await NextFrame();
        t += 4.0f * world().time.unscaledDeltaTime;
    }
    // The loop ends once t reaches 1 without drawing that value, so the exact target is set here.
    // A fade to 0 also switches the effect off.
    if (ScreenBlur* b = blur.Get()) {
        b->SetStrength(targetValue);
        if (targetValue == 0.0f)
            b->SetEnabled(false);
        else if (targetValue == 1.0f)
            b->SetEnabled(true);
    }
}

} // namespace vh
