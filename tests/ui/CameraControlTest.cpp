// The camera rig: pan inertia, zoom and pitch limits, turning about the pivot, and no movement in
// first-person mode.
#include "ui/CameraControl.h"

#include "core/Kelvo.h"
#include "platform/World.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

namespace vh::test {
namespace {

// Builds a camera rig by hand, drives it with queued input and stepped frames, and reads position,
// angles and zoom back. SetUp writes the limits while the objects are dormant, then wakes them and
// runs a frame, so a test begins with a working rig. Input has to be queued before the frame that
// is to handle it. The world belongs to the test, but first-person mode is switched through a
// static call, so the test that turns it on also turns it off.
struct CameraControlTest : ::testing::Test {
    World world;
    CameraControl* rig = nullptr;
    Transform* cam = nullptr;
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        world.input.screenWidth = 1280;
        world.input.screenHeight = 720;
        world.CreateScene("Camera");
        SceneObject* pivot = world.CreateObject("Rig", nullptr, Creation::Dormant);
        pivot->transform().SetRotation(Quaternion::Euler(50.0f, 0.0f, 0.0f));
        SceneObject* camera = world.CreateObject("Main Camera", &pivot->transform(), Creation::Dormant);
        camera->tag = "MainCamera";
        camera->AddComponent<Camera>();
        // Zoom is the camera's local z, negative behind the pivot. -20 lies midway between the
        // limits of 10 and 30, so both directions have room.
        camera->transform().SetLocalPosition({0.0f, 0.0f, -20.0f});
        rig = pivot->AddComponent<CameraControl>();
        rig->minPosX = rig->minPosZ = -50.0f;
        rig->maxPosX = rig->maxPosZ = 50.0f;
        rig->minZoomDistance = 10.0f;
        rig->maxZoomDistance = 30.0f;
        // These limits are wider than the rig allows. By the end of SetUp it has narrowed 0 and 90
        // to 10 and 89, which the pitch test checks.
        rig->minRotateAngle = 0.0f;
        rig->maxRotateAngle = 90.0f;
        world.Wake(*pivot);
        cam = &camera->transform();
        Frames(1);
    }
    void Frames(int n) { world.RunFrames(n, kFrame); }
    Vector3 Pos() const { return rig->transform().position(); }
};

TEST_F(CameraControlTest, AOneFingerSwipeGlidesOnAndComesToRest) {
    Vector2 p{600.0f, 300.0f};
    world.input.QueueTouch(0, TouchPhase::Began, p);
    Frames(1);
    // Six moves of 30 pixels, one a frame, carry the finger from x 600 to 780 and build up the
    // speed that the glide starts from.
    for (int i = 0; i < 6; ++i) {
        p.x += 30.0f;
        world.input.QueueTouch(0, TouchPhase::Moved, p);
        Frames(1);
    }
    world.input.QueueTouch(0, TouchPhase::Ended, p);
    Frames(1);
    // Read after the frame that handles the release, so any later movement is inertia and not the
    // finger.
    const Vector3 released = Pos();
    Frames(3);
    const Vector3 gliding = Pos();
    // Dragging right moves the view left.
    EXPECT_LT(gliding.x, released.x);
    Frames(60);
    const Vector3 rest = Pos();
    Frames(10);
    EXPECT_LT(Vector3::Distance(rest, Pos()), 1e-3f);
    EXPECT_LT(rig->moveMagnitude, 0.01f);
}

TEST_F(CameraControlTest, ThePanStillMovesWhilePausedAtAFixedStep) {
    world.time.timeScale = 0.0f;
    world.input.QueueKey(KeyCode::RightArrow, true);
    Frames(10);
    // With the time scale at 0 a scaled step would be 0 as well. Each frame counts as 0.015 s
    // instead, so ten frames pan by 0.15 times panSpeed.
    EXPECT_NEAR(Pos().x, 10 * rig->panSpeed * 0.015f, 1e-3f);
}

TEST_F(CameraControlTest, ZoomStaysWithinTheDistanceLimits) {
    struct Case {
        float notches;
        float expectedDepth;
    };
    // Forty notches ask for more than the range holds either way: a positive scroll ends at the
    // near limit, a negative one at the far limit.
    const Case cases[] = {{40.0f, -10.0f}, {-40.0f, -30.0f}};
    for (const Case& c : cases) {
        for (int i = 0; i < 10; ++i) {
            world.input.QueueScroll(c.notches / 10.0f);
            Frames(1);
        }
        // Four seconds for the zoom to settle before the depth is compared.
        Frames(240);
        EXPECT_NEAR(cam->localPosition().z, c.expectedDepth, 0.05f) << c.notches;
        EXPECT_GE(rig->currentZoom, -30.0f);
        EXPECT_LE(rig->currentZoom, -10.0f);
    }
}

TEST_F(CameraControlTest, PitchKeepsToTenAndEightyNineWhateverIsAuthored) {
    EXPECT_EQ(rig->minRotateAngle, 10.0f);
    EXPECT_EQ(rig->maxRotateAngle, 89.0f);
    struct Case {
        float dy;
        float expectedPitch;
    };
    // Dragging down raises the pitch.
    const Case cases[] = {{-2000.0f, 89.0f}, {2000.0f, 10.0f}};
    for (const Case& c : cases) {
        // Placing the pointer and pressing get a frame of their own, so the next move is measured
        // from the screen's centre. The release at the end keeps one case's drag out of the next.
        world.input.QueueMouseMove({640.0f, 360.0f});
        world.input.QueueMouseButton(1, true);
        Frames(1);
        world.input.QueueMouseMove({640.0f, 360.0f + c.dy});
        Frames(1);
        EXPECT_NEAR(rig->Pitch(), c.expectedPitch, 0.01f) << c.dy;
        world.input.QueueMouseButton(1, false);
        Frames(1);
    }
}

TEST_F(CameraControlTest, TurningKeepsTheCameraAtItsDistanceFromThePivot) {
    const Vector3 pivot = Pos();
    const float distance = Vector3::Distance(cam->position(), pivot);
    world.input.QueueMouseMove({640.0f, 360.0f});
    world.input.QueueMouseButton(1, true);
    Frames(1);
    world.input.QueueMouseMove({940.0f, 360.0f});
    Frames(1);
    EXPECT_GT(rig->Yaw(), 1.0f);
    EXPECT_EQ(Pos(), pivot);
    EXPECT_NEAR(Vector3::Distance(cam->position(), pivot), distance, 1e-3f);
}

TEST_F(CameraControlTest, ASidewaysTwoFingerMoveDoesNotZoom) {
    world.input.QueueTouch(0, TouchPhase::Began, {500.0f, 360.0f});
    world.input.QueueTouch(1, TouchPhase::Began, {700.0f, 360.0f});
    Frames(2);
    // Both fingers slide up, across the line between them.
    world.input.QueueTouch(0, TouchPhase::Moved, {500.0f, 420.0f});
    world.input.QueueTouch(1, TouchPhase::Moved, {700.0f, 420.0f});
    Frames(1);
    // The fingers stay 200 pixels apart while both rise by 60, so the zoom speed must be exactly
    // zero. Below, the gap grows from 200 to 300.
    EXPECT_EQ(rig->touchZoomSpeed, 0.0f);
    // Apart along the line: a pinch.
    world.input.QueueTouch(0, TouchPhase::Moved, {450.0f, 420.0f});
    world.input.QueueTouch(1, TouchPhase::Moved, {750.0f, 420.0f});
    Frames(1);
    EXPECT_GT(rig->touchZoomSpeed, 0.0f);
}

TEST_F(CameraControlTest, NothingMovesInFirstPersonMode) {
    Kelvo::OnFPSMode(true);
    const Vector3 pos = Pos();
    const Quaternion rot = rig->transform().rotation();
    const Vector3 depth = cam->localPosition();
    world.input.QueueKey(KeyCode::RightArrow, true);
    world.input.QueueScroll(5.0f);
    world.input.QueueMouseButton(1, true);
    Frames(1);
    world.input.QueueMouseMove({900.0f, 100.0f});
    Frames(30);
    EXPECT_EQ(Pos(), pos);
    EXPECT_LT(Quaternion::Angle(rig->transform().rotation(), rot), 1e-3f);
    EXPECT_EQ(cam->localPosition(), depth);
    // The point lies well inside the limits of 50, so it is the mode that refuses the move. Calls
    // from code are held back just as input is.
    CameraControl::SetPosition({5.0f, 0.0f, 5.0f});
    EXPECT_EQ(Pos(), pos);
    Kelvo::OnFPSMode(false);
}

} // namespace
} // namespace vh::test
