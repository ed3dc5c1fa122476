// The level camera rig: a pivot that pans over the ground and turns (yaw, pitch), with the main camera as
// a child sliding along the pivot's depth axis to zoom. Touch pans with inertia, pinches zoom and two
// fingers turn; the mouse turns with the right button, pans at the screen edges and zooms with the wheel;
// keys pan. Frozen in first-person mode. Also fades the full-screen blur behind menus.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Vector3.h"

namespace vh {

class ScreenBlur;

class CameraControl : public Component {
public:
    float initialMousePosX = 0.0f;
    float initialMousePosY = 0.0f;
    float initialRotX = 0.0f;
    float initialRotY = 0.0f;
    static constexpr Vector3 kNoTouch{9999.0f, 9999.0f, 9999.0f};
    Vector3 lastTouchPos = kNoTouch;
    Vector3 moveDir;
    float moveMagnitude = 0.0f;
    float touchZoomSpeed = 0.0f;
    Ref<Transform> camT;
    Ref<ScreenBlur> blurEffect;
    float panSpeed = 5.0f;
    float zoomSpeed = 5.0f;
    float rotationSpeed = 1.0f;
    bool enableMouseZoom = true;
    bool enableMouseRotate = true;
    bool enableMousePanning = false;
    bool enableKeyPanning = true;
    int mousePanningZoneWidth = 10;
    bool enableTouchPan = true;
    bool enableTouchZoom = true;
    bool enableTouchRotate = false;
    float minPosX = -10.0f;
    float maxPosX = 10.0f;
    float minPosZ = -10.0f;
    float maxPosZ = 10.0f;
    float minZoomDistance = 8.0f;
    float maxZoomDistance = 30.0f;
    float minRotateAngle = 10.0f;
    float maxRotateAngle = 89.0f;
    float deltaT = 0.0f;
    float currentZoom = 0.0f;
    Ref<Transform> thisT;
    static inline CameraControl* instance = nullptr;
    bool fpsOn = false;
    bool avoidClipping = false;
    bool obstacle = false;
    bool showGizmo = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Enable();
    static void Disable();
    static void SetPosition(Vector3 newPos);
    static void TurnBlurOn();
    static void TurnBlurOff();
    static void FadeBlur(ScreenBlur* blurEff, float startValue, float targetValue);

    // Pivot pitch in degrees, -180 to 180.
    float Pitch() const;
    float Yaw() const;
    // Whether a one-finger pan may run; an ability waiting for its target turns it off for its own aim.
    static void SetTouchPanEnabled(bool flag);
    static bool IsTouchPanEnabled() { return instance && instance->touchPanAllowed_; }

private:
    Routine FadeBlurRoutine(Ref<ScreenBlur> blur, float startValue, float targetValue);
    void TouchInput(float frameTime);
    void MouseRotate();
    void KeyPan();
    void EdgePan();
    void Zoom(float frameTime);

    EventToken fpsToken_;
    bool touchPanAllowed_ = true;
};

} // namespace vh
