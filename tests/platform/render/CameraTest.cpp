// Camera conversions between screen and world, the drawing matrices, the main camera, and rays from the screen
// into the collision world.
#include "platform/render/Camera.h"

#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vh {
namespace {

void ExpectCameraNear(Vector3 got, Vector3 want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.CreateScene("Test");
        world.input.screenWidth = 800;
        world.input.screenHeight = 600;
        SceneObject* o = world.CreateObject("Main Camera");
        o->tag = "MainCamera";
        o->transform().SetPosition({0, 10, -10});
        o->transform().LookAt(Vector3::zero());
        camera = o->AddComponent<Camera>();
    }

    // Clip space through the drawing matrices, then pixels, as the renderer will do it.
    Vector3 ThroughMatrices(Vector3 p) {
        float view[16], proj[16];
        camera->ViewMatrix(view);
        camera->ProjectionMatrix(camera->aspect(), proj);
        float in[4] = {p.x, p.y, p.z, 1.0f}, eye[4], clip[4];
        for (int r = 0; r < 4; ++r)
            eye[r] =
                view[0 * 4 + r] * in[0] + view[1 * 4 + r] * in[1] + view[2 * 4 + r] * in[2] + view[3 * 4 + r] * in[3];
        for (int r = 0; r < 4; ++r)
            clip[r] = proj[0 * 4 + r] * eye[0] + proj[1 * 4 + r] * eye[1] + proj[2 * 4 + r] * eye[2] +
                      proj[3 * 4 + r] * eye[3];
        lastEyeZ = eye[2];
        lastNdcZ = clip[2] / clip[3];
        return {(clip[0] / clip[3] + 1.0f) * 400.0f, (clip[1] / clip[3] + 1.0f) * 300.0f, clip[2] / clip[3]};
    }

    World world;
    Camera* camera = nullptr;
    float lastEyeZ = 0.0f;
    float lastNdcZ = 0.0f;
};

TEST_F(CameraTest, RayThroughTheCentreHitsWhatTheCameraLooksAt) {
    world.CreateObject("target")->AddComponent<SphereCollider>()->SetRadius(1.0f);
    Ray ray = camera->ScreenPointToRay({400, 300, 0});
    Vector3 forward = camera->transform().forward();
    ExpectCameraNear(ray.direction, forward, 1e-5f);
    ExpectCameraNear(ray.origin, camera->transform().position() + forward * 0.3f, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Get(world).Raycast(ray, hit));
    EXPECT_EQ(hit.collider->sceneObject().name, "target");
    EXPECT_NEAR(hit.distance, std::sqrt(200.0f) - 1.0f - 0.3f, 1e-3f);
}

TEST_F(CameraTest, RayThroughACornerOpensAtTheFieldOfView) {
    float hh = std::tan(30.0f * 0.017453292f), hw = hh * 800.0f / 600.0f;
    Ray corner = camera->ScreenPointToRay({0, 0, 0});
    float expectedAngle = std::atan(std::sqrt(hw * hw + hh * hh)) * 57.29578f;
    EXPECT_NEAR(Vector3::Angle(corner.direction, camera->transform().forward()), expectedAngle, 1e-3f);
    // Bottom-left: left of and below the view axis.
    Vector3 local = Quaternion::Inverse(camera->transform().rotation()) * corner.direction;
    EXPECT_LT(local.x, 0.0f);
    EXPECT_LT(local.y, 0.0f);

    // Something placed along that corner ray is hit through that pixel and not through the opposite corner.
    SceneObject* marker = world.CreateObject("marker");
    marker->transform().SetPosition(corner.GetPoint(20.0f));
    marker->AddComponent<SphereCollider>();
    Physics& physics = Physics::Get(world);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(corner, hit));
    EXPECT_EQ(hit.collider->sceneObject().name, "marker");
    EXPECT_FALSE(physics.Raycast(camera->ScreenPointToRay({800, 600, 0}), hit));
    float depth = Vector3::Dot(corner.GetPoint(20.0f) - camera->transform().position(), camera->transform().forward());
    ExpectCameraNear(camera->WorldToScreenPoint(marker->transform().position()), {0, 0, depth}, 1e-2f);
}

struct PixelCase {
    float x, y, depth;
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    const PixelCase cases[] = {{400, 300, 1}, {0, 0, 5}, {800, 600, 25}, {0, 600, 2}, {123, 456, 300}};
    for (bool ortho : {false, true}) {
        camera->orthographic = ortho;
        for (const PixelCase& c : cases) {
            SCOPED_TRACE(std::string(ortho ? "orthographic " : "perspective ") + std::to_string(c.x) + "," +
                         std::to_string(c.y));
            Vector3 world = camera->ScreenToWorldPoint({c.x, c.y, c.depth});
            ExpectCameraNear(camera->WorldToScreenPoint(world), {c.x, c.y, c.depth}, 2e-3f * std::max(1.0f, c.depth));
            // The screen ray passes through that world point.
            Ray ray = camera->ScreenPointToRay({c.x, c.y, 0});
            Vector3 off = world - ray.origin;
            float along = Vector3::Dot(off, ray.direction);
            EXPECT_NEAR((off - ray.direction * along).magnitude(), 0.0f, 1e-3f * std::max(1.0f, c.depth));
            if (ortho)
                ExpectCameraNear(ray.direction, camera->transform().forward(), 1e-5f);
            // The drawing matrices put the point on the same pixel, depth along -z in eye space.
            Vector3 drawn = ThroughMatrices(world);
            EXPECT_NEAR(drawn.x, c.x, 2e-2f);
            EXPECT_NEAR(drawn.y, c.y, 2e-2f);
            EXPECT_NEAR(lastEyeZ, -c.depth, 1e-3f * std::max(1.0f, c.depth));
        }
    }
}

TEST_F(CameraTest, ProjectionMapsTheClipPlanesToTheDepthRange) {
    Vector3 forward = camera->transform().forward(), eye = camera->transform().position();
    for (bool ortho : {false, true}) {
        camera->orthographic = ortho;
        ThroughMatrices(eye + forward * camera->nearClipPlane);
        EXPECT_NEAR(lastNdcZ, -1.0f, 1e-4f);
        ThroughMatrices(eye + forward * camera->farClipPlane);
        EXPECT_NEAR(lastNdcZ, 1.0f, 1e-3f);
    }
}

TEST_F(CameraTest, LeftHandedScreenAxes) {
    camera->transform().SetPositionAndRotation(Vector3::zero(), Quaternion::identity());
    Vector3 right = camera->WorldToScreenPoint({1, 0, 5});
    Vector3 up = camera->WorldToScreenPoint({0, 1, 5});
    EXPECT_GT(right.x, 400.0f);
    EXPECT_NEAR(right.y, 300.0f, 1e-3f);
    EXPECT_GT(up.y, 300.0f);
    EXPECT_NEAR(up.z, 5.0f, 1e-5f);
    // Orthographic size is half the view's height.
    camera->orthographic = true;
    ExpectCameraNear(camera->WorldToScreenPoint({0, 5, 3}), {400, 600, 3}, 1e-3f);
    ExpectCameraNear(camera->ScreenPointToRay({0, 0, 0}).origin, {-5.0f * 800 / 600, -5, 0.3f}, 1e-4f);
}

struct ScreenShape {
    int width, height;
    float wantHalfWidth; // at depth 1; 0: the breadth is cropped, the vertical field stops at its widest
};

// A camera that keeps a 16:9 breadth: wide screens see the authored vertical field, narrower ones see the same
// breadth up to the widest field, and picking rays and the drawing matrices agree on every shape.
TEST_F(CameraTest, ANarrowScreenWidensTheViewToKeepTheBreadth) {
    camera->fieldOfView = 52.0f;
    camera->keepWidthAspect = 16.0f / 9.0f;
    camera->maxWidenedFieldOfView = 100.0f;
    const float authored = std::tan(26.0f * 0.017453292f), breadth = authored * 16.0f / 9.0f;
    const ScreenShape shapes[] = {{1280, 720, breadth}, {2560, 1080, authored * 2560.0f / 1080.0f},
                                  {800, 600, breadth},  {1080, 1350, breadth},
                                  {720, 1280, 0.0f},    {400, 1600, 0.0f}};
    for (const ScreenShape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        world.input.screenWidth = s.width;
        world.input.screenHeight = s.height;
        const float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
        // The ray through the middle of the right edge leaves at the half breadth.
        Vector3 local = Quaternion::Inverse(camera->transform().rotation()) *
                        camera->ScreenPointToRay({static_cast<float>(s.width), s.height * 0.5f, 0}).direction;
        const float halfWidth = local.x / local.z;
        if (s.wantHalfWidth > 0.0f) {
            EXPECT_NEAR(halfWidth, s.wantHalfWidth, 1e-4f);
        } else {
            EXPECT_NEAR(camera->FieldOfViewAt(aspect), 100.0f, 1e-3f);
            EXPECT_LT(halfWidth, breadth);
        }
        EXPECT_GE(camera->FieldOfViewAt(aspect), 52.0f - 1e-3f);
        // The projection the renderer draws with puts that ray's points on the same edge.
        float proj[16];
        camera->ProjectionMatrix(aspect, proj);
        EXPECT_NEAR(proj[0] * halfWidth, 1.0f, 1e-4f);
        Vector3 far = camera->ScreenPointToRay({static_cast<float>(s.width) * 0.25f, s.height * 0.75f, 0}).GetPoint(9);
        Vector3 back = camera->WorldToScreenPoint(far);
        EXPECT_NEAR(back.x, s.width * 0.25f, 1e-2f);
        EXPECT_NEAR(back.y, s.height * 0.75f, 1e-2f);
    }
    // Without the setting a narrow screen keeps the authored vertical field.
    camera->keepWidthAspect = 0.0f;
    EXPECT_NEAR(camera->FieldOfViewAt(9.0f / 16.0f), 52.0f, 1e-3f);
}

TEST(CameraMainTest, FirstEnabledCameraOnAnActiveTaggedObject) {
    World world;
    world.CreateScene("Test");
    EXPECT_EQ(Camera::main(world), nullptr);
    SceneObject* untagged = world.CreateObject("untagged");
    untagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(world), nullptr);

    SceneObject* off = world.CreateObject("disabled");
    off->tag = "MainCamera";
    off->AddComponent<Camera>()->SetEnabled(false);
    SceneObject* hidden = world.CreateObject("inactive");
    hidden->tag = "MainCamera";
    hidden->AddComponent<Camera>();
    hidden->SetActive(false);
    SceneObject* good = world.CreateObject("good");
    good->tag = "MainCamera";
    Camera* goodCamera = good->AddComponent<Camera>();
    SceneObject* later = world.CreateObject("later");
    later->tag = "MainCamera";
    later->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(world), goodCamera);

    hidden->SetActive(true);
    EXPECT_EQ(Camera::main(world), hidden->GetComponent<Camera>());
    off->GetComponent<Camera>()->SetEnabled(true);
    EXPECT_EQ(Camera::main(world), off->GetComponent<Camera>());
}

} // namespace
} // namespace vh
