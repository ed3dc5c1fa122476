// The small visual behaviours: pooled effects that return themselves, rotations about one axis, merged
// meshes, the star field following the main camera, the drop shadow under a flyer.
#include "../support/GameWorld.h"
#include "core/Kelvo.h"
#include "core/ObjectPoolManager.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "presentation/BGStar.h"
#include "presentation/CombineMesh.h"
#include "presentation/FrameRate.h"
#include "presentation/RandomRotate.h"
#include "presentation/RotateYaxis.h"
#include "presentation/RscTowerPump.h"
#include "presentation/SelfDeactivator.h"
#include "presentation/ShadowCreep.h"
#include "presentation/TextureScroll.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Drives small visual components through a simulated world with a fixed time step, so durations
// and angles can be checked by counting frames. The usual path is to create an object dormant, add
// the component and set its fields, wake it, run frames, then read its transform, mesh or
// material. Fields are set before waking so that the component starts with them. Each test gets a
// new fixture, and with it a new world holding one scene.
class VisualBehavioursTest : public ::testing::Test {
protected:
    test::GameWorld game;
    World& world = game.world;
    void SetUp() override { world.CreateScene("Level"); }
    // Fixed frames of 1/60 s.
    void Run(float seconds) { world.RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

TEST_F(VisualBehavioursTest, APooledEffectReturnsAfterItsDurationAndIsReusedByTheNextSpawn) {
    ObjectPoolManager::Init();
    SceneObject* effect = world.CreateObject("Burst", nullptr, Creation::Dormant);
    effect->AddComponent<SelfDeactivator>()->duration = 2.0f;
    world.Wake(*effect);
    // No frame runs between waking and switching off, so the template itself is never on show; the
    // copies come from the pool.
    effect->SetActive(false);

    SceneObject* first = ObjectPoolManager::Spawn(effect, Vector3{1, 0, 0}, Quaternion::identity());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->activeSelf());
    Run(1.9f);
    EXPECT_TRUE(first->activeSelf()) << "still showing before its two seconds";
    // The first run is 114 frames and this adds 12, so the total of 126 passes the 120 frames that
    // make two seconds.
    Run(0.2f);
    EXPECT_FALSE(first->activeSelf()) << "back in the pool after two seconds";
    // A Ref compares equal to null once its object is destroyed, so this tells an inactive object
    // from a dead one, which a raw pointer could not.
    Ref<SceneObject> kept = first;
    EXPECT_NE(kept, nullptr) << "returned, not destroyed";

    // Counted after the first instance went back, so a spawn that built a new object instead of
    // reusing one would raise the number.
    int objects = world.ObjectCount();
    SceneObject* second = ObjectPoolManager::Spawn(effect, Vector3{2, 0, 0}, Quaternion::identity());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(world.ObjectCount(), objects) << "the next spawn reuses a pooled instance";
    Run(1.0f);
    EXPECT_TRUE(second->activeSelf()) << "a fresh countdown for the new spawn";
    // 60 frames and then 66 again make 126. Had the elapsed time carried over from the first use,
    // the effect would already have been off at the check above.
    Run(1.1f);
    EXPECT_FALSE(second->activeSelf());
}

TEST_F(VisualBehavioursTest, WithoutThePoolTheEffectIsDestroyed) {
    SceneObject* o = world.CreateObject("Spark", nullptr, Creation::Dormant);
    auto* d = o->AddComponent<SelfDeactivator>();
    d->useObjectPool = false;
    d->duration = 0.5f;
    world.Wake(*o);
    Ref<SceneObject> ref = o;
    // 27 frames, just short of the 30 that make half a second; the 6 frames run below bring it to
    // 33.
    Run(0.45f);
    EXPECT_NE(ref, nullptr);
    Run(0.1f);
    EXPECT_EQ(ref, nullptr);
}

TEST_F(VisualBehavioursTest, RandomRotateOnlyEverTurnsAboutItsAxisAndWithinItsRange) {
    for (_Axis axis : {_Axis::X, _Axis::Y, _Axis::Z}) {
        SCOPED_TRACE(static_cast<int>(axis));
        SceneObject* o = world.CreateObject("Radar", nullptr, Creation::Dormant);
        auto* r = o->AddComponent<RandomRotate>();
        r->rotateAxis = axis;
        world.Wake(*o);
        Vector3 along = axis == _Axis::X ? Vector3::right() : axis == _Axis::Y ? Vector3::up() : Vector3::forward();
        bool turned = false;
        // Speed and direction are random, so the limits are sampled once a second for 40 seconds,
        // and one sample beyond a degree is enough to prove movement.
        for (int second = 0; second < 40; ++second) {
            Run(1.0f);
            Quaternion q = o->transform().localRotation();
            // A rotation about the axis leaves the axis itself where it is.
            EXPECT_NEAR(Vector3::Distance(q * along, along), 0.0f, 1e-4f);
            EXPECT_LE(Quaternion::Angle(Quaternion::identity(), q), 30.0f + 1e-3f);
            turned = turned || Quaternion::Angle(Quaternion::identity(), q) > 1.0f;
            // Zero is accepted beside the 3 to 5 range, so a sample taken while the component has
            // no speed does not fail.
            EXPECT_GE(r->rotateSpeed == 0.0f || (r->rotateSpeed >= 3.0f && r->rotateSpeed <= 5.0f), true);
        }
        EXPECT_TRUE(turned) << "it does turn";
        world.Destroy(o);
    }
}

TEST_F(VisualBehavioursTest, CombineMeshMergesTheChildrenIntoOneMeshOfTheirParts) {
    for (int children : {1, 2, 5}) {
        SCOPED_TRACE(children);
        // The root stays dormant until its children exist, because the merge has to find them when
        // it wakes. Its position is off the origin so that mixing up local and world space shows:
        // a part at world (10, 1, 5) stored unconverted would be drawn at (20, 1, 10).
        SceneObject* root = world.CreateObject("Model", nullptr, Creation::Dormant);
        root->transform().SetPosition({10, 0, 5});
        root->AddComponent<CombineMesh>();
        std::vector<MeshRenderer*> parts;
        int vertices = 0;
        for (int i = 0; i < children; ++i) {
            // Nested one level deeper every other child: descendants count too.
            Transform* parent = i % 2 == 1 ? &parts.back()->transform() : &root->transform();
            SceneObject* child = world.CreateObject("Part" + std::to_string(i), parent, Creation::Dormant);
            child->transform().SetLocalPosition({static_cast<float>(i), 1, 0});
            auto* r = child->AddComponent<MeshRenderer>();
            r->SetPrimitive(i % 2 ? PrimitiveType::Sphere : PrimitiveType::Cube);
            r->SetSharedMaterial(std::make_shared<Material>("m" + std::to_string(i), Color(0.5f, 0.2f, 0.1f, 1)));
            parts.push_back(r);
            vertices += r->mesh().vertexCount();
        }
        // Taken before the root wakes, as the reference for where the first vertex stood before
        // merging.
        Vector3 firstCorner = parts[0]->transform().TransformPoint(parts[0]->mesh().positions[0]);
        world.Wake(*root);
        world.RunFrames(1);

        auto* merged = root->GetComponent<MeshRenderer>();
        ASSERT_NE(merged, nullptr);
        ASSERT_NE(merged->customMesh(), nullptr);
        EXPECT_EQ(root->GetComponent<CombineMesh>()->combinedParts(), children) << "n filters make n - 1 parts";
        EXPECT_EQ(merged->mesh().vertexCount(), vertices);
        for (MeshRenderer* part : parts)
            EXPECT_FALSE(part->enabled()) << "each part's own renderer is hidden";
        // Comparing index 0 with index 0 also relies on order: the first child's vertices must
        // come first in the merged mesh.
        EXPECT_NEAR(Vector3::Distance(root->transform().TransformPoint(merged->mesh().positions[0]), firstCorner), 0.0f,
                    1e-4f)
            << "the merged mesh is drawn where the parts were";
        // The material colour of part 0 has to end up in the vertices, since the merged renderer
        // has one shared material for parts that had different ones.
        EXPECT_FLOAT_EQ(merged->mesh().colors[0].r, 0.5f) << "the parts keep their colours";
        EXPECT_EQ(merged->sharedMaterial()->name, "m0");
        world.Destroy(root);
        world.RunFrames(1);
    }
}

TEST_F(VisualBehavioursTest, TheStarFieldFollowsTheMainCameraOnEverySwitch) {
    SceneObject* level = world.CreateObject("Level Camera");
    level->tag = "MainCamera";
    level->AddComponent<Camera>();
    level->transform().SetPosition({0, 20, -10});
    SceneObject* fps = world.CreateObject("FPS Camera");
    auto* fpsCamera = fps->AddComponent<Camera>();
    fps->transform().SetPosition({4, 2, 4});
    SceneObject* stars = world.CreateObject("Stars");
    stars->AddComponent<BGStar>();
    stars->transform().SetPosition({50, 50, 50});

    // No frame is run anywhere in this test, so the new parent and position must be set within
    // this call.
    Kelvo::OnFPSSwitchCamera();
    EXPECT_EQ(stars->transform().parent(), &level->transform());
    EXPECT_NEAR(Vector3::Distance(stars->transform().position(), level->transform().position()), 0.0f, 1e-4f);

    // The tag is what makes a camera the main one, so it is moved from one to the other before the
    // switch is announced.
    level->tag = "Untagged";
    fps->tag = "MainCamera";
    (void)fpsCamera;
    Kelvo::OnFPSSwitchCamera();
    EXPECT_EQ(stars->transform().parent(), &fps->transform());
    EXPECT_NEAR(Vector3::Distance(stars->transform().position(), fps->transform().position()), 0.0f, 1e-4f);

    // Disabled, it stays where it is.
    stars->SetActive(false);
    // The tags go back to the level camera, so a star field that still reacted would change parent
    // here; keeping the old one proves that it did not.
    fps->tag = "Untagged";
    level->tag = "MainCamera";
    Kelvo::OnFPSSwitchCamera();
    EXPECT_EQ(stars->transform().parent(), &fps->transform());
}

TEST_F(VisualBehavioursTest, TheDropShadowSitsBelowTheFlyerNotBesideIt) {
    SceneObject* flyer = world.CreateObject("Flyer");
    flyer->transform().SetPosition({3, 4, 7});
    SceneObject* shadow = world.CreateObject("Shadow", nullptr, Creation::Dormant);
    auto* s = shadow->AddComponent<ShadowCreep>();
    s->FatherShadow = flyer;
    s->FlyHight = 3.5f;
    world.Wake(*shadow);
    world.RunFrames(1);
    // Height is the flyer's y less FlyHight, 4 - 3.5 = 0.5, with x and z copied. The shadow is not
    // a child of the flyer, so the second position, 6 - 3.5 = 2.5, shows that it is followed frame
    // by frame.
    EXPECT_NEAR(Vector3::Distance(shadow->transform().position(), Vector3{3, 0.5f, 7}), 0.0f, 1e-5f);
    flyer->transform().SetPosition({-2, 6, 1});
    world.RunFrames(1);
    EXPECT_NEAR(Vector3::Distance(shadow->transform().position(), Vector3{-2, 2.5f, 1}), 0.0f, 1e-5f);
}

TEST_F(VisualBehavioursTest, SpinPumpAndScrollFollowGameTime) {
    SceneObject* spinner = world.CreateObject("Spinner");
    spinner->AddComponent<RotateYaxis>();
    SceneObject* pump = world.CreateObject("Pump", nullptr, Creation::Dormant);
    pump->transform().SetLocalPosition({1, 2, 3});
    auto* p = pump->AddComponent<RscTowerPump>();
    world.Wake(*pump);
    SceneObject* belt = world.CreateObject("Belt", nullptr, Creation::Dormant);
    belt->AddComponent<MeshRenderer>();
    auto* scroll = belt->AddComponent<TextureScroll>();
    scroll->uvAnimationRate = {0.5f, 0.25f};
    world.Wake(*belt);

    // Both start outside the pump's reach, so the first frame replaces them and the extremes come
    // from real samples.
    float lowest = 10.0f, highest = -10.0f;
    for (int f = 0; f < 60; ++f) {
        world.RunFrames(1);
        float y = pump->transform().localPosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        EXPECT_FLOAT_EQ(pump->transform().localPosition().x, 1.0f);
    }
    EXPECT_LE(highest, 2.0f + 1e-5f) << "the pump never rises above its rest";
    // The stroke goes down from the rest height of 2, and within the second it must cover at least
    // nine tenths of mag.
    EXPECT_LT(lowest, 2.0f - 0.9f * p->mag);
    // One second at 5 x 35 degrees a second.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), spinner->transform().rotation()), 175.0f, 3.0f);
    Vector2 offset = belt->GetComponent<MeshRenderer>()->material().GetTextureOffset("_MainTex");
    // The offset is rate times time, 0.5 x 1 s; one frame adds about 0.008, so the tolerance
    // allows for two frames.
    EXPECT_NEAR(offset.x, 0.5f, 0.02f);
    EXPECT_NEAR(offset.y, 0.25f, 0.02f);
}

TEST_F(VisualBehavioursTest, FrameRateNeedsATextAndShowsTheAverage) {
    // Created before the components so that the complaint about the missing Text is caught
    // whenever it is logged.
    LogCapture log;
    SceneObject* bare = world.CreateObject("Bare");
    auto* lonely = bare->AddComponent<FrameRate>();
    SceneObject* label = world.CreateObject("Label");
    auto* text = label->AddComponent<Text>();
    label->AddComponent<FrameRate>();
    Run(0.6f);
    EXPECT_TRUE(log.Contains("FramesPerSecond needs a Text component!"));
    EXPECT_FALSE(lonely->enabled());
    // The exact 60.00 is possible because the average comes from the world's fixed step and not
    // from how fast the test machine runs.
    EXPECT_EQ(text->text, "FrameRate = 60.00");
}

} // namespace
} // namespace vh
