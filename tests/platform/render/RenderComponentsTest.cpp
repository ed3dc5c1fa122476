// Materials, mesh, line and trail renderers, lights and blur: state kept headless.
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/ScreenBlur.h"
#include "platform/render/TrailRenderer.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Checks the state that render components keep, without drawing anything. Materials are tested for
// defaults, sharing and per-renderer copies, and the built-in primitive meshes for valid indices,
// unit normals and exact bounds. Renderers, lights and blur report to the RenderWorld of their
// World, which the tests query after components are enabled, disabled or destroyed. Lines hold
// positions set by the caller, while trails gather theirs as frames run, so trail tests must move
// the object and then run a frame.
TEST(MaterialTest, PropertiesDefaultAndStore) {
    Material m("Marker");
    EXPECT_EQ(m.color(), Color::white());
    EXPECT_EQ(m.GetColor("_TintColor"), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), (Vector2{0, 0}));
    EXPECT_EQ(m.GetTextureScale("_MainTex"), (Vector2{1, 1}));
    // A property nobody has set is absent; SetFloat further down stores it without any earlier
    // declaration.
    EXPECT_FALSE(m.HasProperty("_Glow"));

    m.SetColor("_Color", Color::red());
    // The drawn colour matches colour x tint x 2: a tint of 0.5 gives 2 x 0.5 = 1 and leaves red
    // alone, while alpha 0.25 gives 2 x 0.25 = 0.5.
    m.SetColor("_TintColor", Color{0.5f, 0.5f, 0.5f, 0.25f});
    m.SetMainTextureOffset({0.25f, 0.5f});
    m.SetTextureScale("_MainTex", {3, 2});
    m.SetFloat("_Glow", 2.0f);
    EXPECT_EQ(m.color(), Color::red());
    EXPECT_EQ(m.mainTextureOffset(), (Vector2{0.25f, 0.5f}));
    EXPECT_EQ(m.mainTextureScale(), (Vector2{3, 2}));
    EXPECT_EQ(m.GetFloat("_Glow"), 2.0f);
    // The grey tint leaves the colour; its alpha halves the drawn alpha.
    EXPECT_EQ(m.DrawColor(), (Color{1, 0, 0, 0.5f}));
}

TEST(MaterialTest, SharedMaterialChangesEveryUserButInstanceIsOwn) {
    World w;
    auto shared = std::make_shared<Material>("Ground", Color::green());
    auto* a = w.CreateObject("A")->AddComponent<MeshRenderer>();
    auto* b = w.CreateObject("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    shared->SetColor(Color::blue());
    // The trailing b is the blue channel: the change made through the shared pointer reaches a
    // renderer that was assigned earlier.
    EXPECT_EQ(b->DrawColor().b, 1.0f);

    // The first call to material() gives this renderer its own copy, so the red stays off the
    // shared material and off the other renderer. From then on sharedMaterial() of this renderer
    // returns the copy as well.
    a->material().SetColor(Color::red());
    EXPECT_TRUE(a->HasOwnMaterial());
    EXPECT_EQ(a->material().name, "Ground (Instance)");
    EXPECT_EQ(a->DrawColor(), Color::red());
    EXPECT_EQ(b->DrawColor(), Color::blue());
    EXPECT_EQ(shared->color(), Color::blue());
    // Asking again gives the same instance.
    EXPECT_EQ(&a->material(), a->sharedMaterial().get());
}

TEST(MeshRendererTest, PrimitivesAreClosedSensibleMeshes) {
    const struct {
        PrimitiveType type;
        Vector3 min, max;
    } cases[] = {
        {PrimitiveType::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}},
        {PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {PrimitiveType::Disc, {-0.5f, 0, -0.5f}, {0.5f, 0.002f, 0.5f}},
        {PrimitiveType::Tile, {-0.5f, 0, -0.5f}, {0.5f, 0.04f, 0.5f}},
    };
    for (const auto& c : cases) {
        const Mesh& m = PrimitiveMesh(c.type);
        // Adds the enum's number to failure messages, as the checks are the same for each shape.
        SCOPED_TRACE(static_cast<int>(c.type));
        ASSERT_GT(m.triangleCount(), 0);
        EXPECT_EQ(m.normals.size(), m.positions.size());
        EXPECT_EQ(m.uvs.size(), m.positions.size());
        for (uint32_t i : m.indices)
            ASSERT_LT(i, m.positions.size());
        for (const Vector3& n : m.normals)
            EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);
        Vector3 lo, hi;
        m.Bounds(lo, hi);
        EXPECT_NEAR(lo.x, c.min.x, 1e-4f);
        EXPECT_NEAR(lo.y, c.min.y, 1e-4f);
        EXPECT_NEAR(lo.z, c.min.z, 1e-4f);
        EXPECT_NEAR(hi.x, c.max.x, 1e-4f);
        EXPECT_NEAR(hi.y, c.max.y, 1e-4f);
        EXPECT_NEAR(hi.z, c.max.z, 1e-4f);
    }
}

TEST(RenderWorldTest, RegistersEnabledRenderersLightsAndBlur) {
    World w;
    SceneObject* o = w.CreateObject("Cube");
    auto* mr = o->AddComponent<MeshRenderer>();
    auto* light = w.CreateObject("Sun")->AddComponent<Light>();
    auto* blur = w.CreateObject("Camera")->AddComponent<ScreenBlur>();
    // Fetched after the components were added, yet it already lists them.
    RenderWorld& rw = RenderWorld::Of(w);
    EXPECT_EQ(rw.renderers().size(), 1u);
    EXPECT_EQ(rw.mainLight(), light);
    // Out-of-range strengths are clamped, not refused: 5 becomes kMaxStrength and -1 becomes 0.
    blur->SetStrength(5.0f);
    EXPECT_EQ(rw.blurStrength(), ScreenBlur::kMaxStrength);
    blur->SetStrength(-1.0f);
    EXPECT_EQ(rw.blurStrength(), 0.0f);

    // Switching off the object and disabling the component both take the renderer off the list,
    // and undoing either puts it back once, without a duplicate.
    o->SetActive(false);
    EXPECT_TRUE(rw.renderers().empty());
    o->SetActive(true);
    EXPECT_EQ(rw.renderers().size(), 1u);
    mr->SetEnabled(false);
    EXPECT_TRUE(rw.renderers().empty());
    // Enabled again first, so that the empty list below is the work of Destroy and not of the
    // disabled state.
    mr->SetEnabled(true);
    w.Destroy(o);
    // The list is checked only after a frame, which gives the destruction time to take effect.
    w.RunFrames(1);
    EXPECT_TRUE(rw.renderers().empty());
    light->SetEnabled(false);
    // With its only light disabled the world has no main light, so callers must expect a null
    // pointer.
    EXPECT_EQ(rw.mainLight(), nullptr);
}

TEST(LineRendererTest, PositionsInWorldAndLocalSpace) {
    World w;
    SceneObject* o = w.CreateObject("Beam");
    o->transform().SetPosition({10, 0, 0});
    auto* line = o->AddComponent<LineRenderer>();
    EXPECT_EQ(line->positionCount(), 2);
    line->SetPositionCount(3);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {0, 1, 0});
    line->SetPosition(2, {0, 0, 5});
    {
        // Captures the log in its own scope, so only the bad index below is covered by it.
        LogCapture log;
        // Three positions make 0 to 2 the valid indices. Index 3 is reported in the log, and the
        // line neither grows nor changes its last point, as the check after this block shows.
        line->SetPosition(3, {1, 1, 1});
        EXPECT_TRUE(log.Contains("LineRenderer.SetPosition index 3 is out of bounds"));
    }
    EXPECT_EQ(line->GetPosition(2).z, 5.0f);
    // World space is the default, so the object's own x of 10 is not added.
    EXPECT_EQ(line->WorldPositions()[1].x, 0.0f);
    line->useWorldSpace = false;
    // The same stored point is now read relative to the object: 10 + 0 = 10.
    EXPECT_EQ(line->WorldPositions()[1].x, 10.0f);
    EXPECT_EQ(line->WorldPositions()[2].z, 5.0f);
}

TEST(TrailRendererTest, RecordsPointsAsObjectMovesAndForgetsOldOnes) {
    World w;
    SceneObject* o = w.CreateObject("Shot");
    auto* trail = o->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    // The trail starts with a point at the object's place before any frame has run.
    EXPECT_EQ(trail->positionCount(), 1);
    // Standing still lays no new points.
    w.RunFrames(5);
    EXPECT_EQ(trail->positionCount(), 1);
    // Moving 0.2 per frame lays one point per frame.
    for (int i = 1; i <= 20; ++i) {
        // Each step of 0.2 exceeds the minimum distance of 0.1, so 20 steps end at x = 4 and add
        // 20 points to the first one. Even that first point is at most 25 frames old, 0.42 s, and
        // has not expired.
        o->transform().SetPosition({0.2f * static_cast<float>(i), 0, 0});
        w.RunFrames(1);
    }
    // Only points younger than 0.5 s remain: about 30 frames' worth, but only 20 moves happened in 1/3 s.
    EXPECT_EQ(trail->positionCount(), 21);
    EXPECT_NEAR(trail->points().back().position.x, 4.0f, 1e-4f);
    // Once every laid point has expired only the object's current place is left.
    w.RunFrames(40);
    ASSERT_EQ(trail->positionCount(), 1);
    EXPECT_NEAR(trail->points().front().position.x, 4.0f, 1e-4f);
    // Unlike expiry, Clear removes the current place too; the next frame lays a fresh first point.
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    o->transform().SetPosition({0, 0, 0});
    // A small move under minVertexDistance adds nothing after the first point.
    w.RunFrames(1);
    o->transform().SetPosition({0.05f, 0, 0});
    w.RunFrames(1);
    EXPECT_EQ(trail->positionCount(), 1);
}

} // namespace
} // namespace vh
