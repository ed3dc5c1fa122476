// Small renders of the game's look under a real (virtual) display: shadows darken what the sun cannot reach,
// the sky runs from zenith to horizon, a selected tower's range disc is drawn, and a tier-4 tower covers more
// of the screen than its tier-1 twin. Probes allow for the rasteriser's small differences.
#include "platform/backend/WindowedApp.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ScreenCapture.h"
#include "presentation/TowerModel.h"
#include "support/HiddenWindow.h"
#include "support/UnitFixture.h"
#include "ui/IndicatorControl.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using vh::test::HasDisplay;
using vh::test::HiddenWindowOptions;

// The driver's leak suppressions are declared once for this test program, in RendererTest.cpp.

namespace vh {
namespace {

// Builds tiny scenes in a hidden window, reads the rendered pixels back and compares brightness or
// colour at chosen world points. SetUp opens the app on the fixture's world; a test then adds a
// camera and objects to that world, calls Frames to step the app and capture an image, and turns
// world points into pixels through the camera. Around averages the pixels near such a point and
// Luma reduces a colour to one brightness. Expectations largely set one spot or moment against
// another, so no reference images are needed.
constexpr int kLookWidth = 320;
constexpr int kLookHeight = 240;

// The weights add up to 1, so a grey keeps its own value: 0.8 in every channel gives 0.8.
float Luma(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Average colour of a square of pixels around a screen point (origin bottom-left, as the camera gives it).
Color Around(const RgbImage& img, Vector3 screen, int half = 3) {
    // Image rows count from the top while screen y counts from the bottom, hence the flip: screen
    // y 0 becomes row 239 and y 239 becomes row 0.
    int cx = static_cast<int>(screen.x), cy = kLookHeight - 1 - static_cast<int>(screen.y);
    Color sum{0, 0, 0, 0};
    int n = 0;
    // The square is 2 * half + 1 pixels wide, so the default 3 averages up to 49 pixels and a half
    // of 1 up to 9. Pixels off the image are left out of both sum and count.
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            if (x >= 0 && y >= 0 && x < img.width && y < img.height) {
                Color c = img.GetPixel(x, y);
                sum = Color{sum.r + c.r, sum.g + c.g, sum.b + c.b, 0};
                ++n;
            }
    // A point wholly off the image has n at 0; it yields black with zero alpha instead of dividing
    // by zero.
    return n ? Color{sum.r / n, sum.g / n, sum.b / n, 1} : sum;
}

struct LookTest : test::UnitFixture {
    std::unique_ptr<WindowedApp> app;
    std::string why;

    void SetUp() override {
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does, with app null.
        if (!HasDisplay())
            GTEST_SKIP() << "no display (DISPLAY is not set); the renderer needs one, e.g. Xvfb";
        test::UnitFixture::SetUp();
        AppOptions options = HiddenWindowOptions(kLookWidth, kLookHeight);
        // The app draws the same world the tests fill, so objects created after this point show up
        // in the next frame.
        auto opened = WindowedApp::Open(g.world, options);
        if (opened.IsError())
            GTEST_SKIP() << "no window: " << opened.GetError().message;
        app = opened.ReleaseValue();
    }
    void TearDown() override { app.reset(); }

    // Steps n frames of 1/60 s and captures what stands after the last one; the default of three
    // advances the game by 0.05 s.
    RgbImage Frames(int n = 3) {
        for (int i = 0; i < n; ++i)
            app->RunFrame(1.0 / 60.0);
        return ScreenCapture::Of(g.world).Capture();
    }
    Camera* MakeCamera(Vector3 at, Vector3 lookAt, Color background = Color::black()) {
        SceneObject* o = g.world.CreateObject("Main Camera");
        o->tag = "MainCamera";
        // The position must be set before LookAt, which works out the rotation from where the
        // object stands.
        o->transform().SetPosition(at);
        o->transform().LookAt(lookAt);
        auto* cam = o->AddComponent<Camera>();
        cam->backgroundColor = background;
        return cam;
    }
    void MakeSun(Vector3 euler) {
        g.world.CreateObject("Sun")->AddComponent<Light>()->transform().SetRotation(Quaternion::Euler(euler));
    }
    // The position is the centre of the shape, and each call makes its own material, so one
    // object's colour never touches another's.
    MeshRenderer* Box(Vector3 at, Vector3 size, Color c, PrimitiveType type = PrimitiveType::Cube) {
        SceneObject* o = g.world.CreateObject("Box");
        o->transform().SetPosition(at);
        o->transform().SetLocalScale(size);
        auto* mr = o->AddComponent<MeshRenderer>();
        mr->SetPrimitive(type);
        mr->SetSharedMaterial(std::make_shared<Material>("Box", c));
        return mr;
    }
};

TEST_F(LookTest, GroundInAShadowIsDarkerThanGroundInTheSunAndOnlyBecauseOfTheShadow) {
    // The tiny z offset keeps the view from being exactly vertical, where LookAt could not derive
    // a sideways axis from the up direction.
    Camera* cam = MakeCamera({0, 18, -0.01f}, {0, 0, 0});
    // The sun shines towards +z from 50 degrees up: the pillar's shadow falls on +z.
    MakeSun({50, 0, 0});
    auto* env = g.world.CreateObject("Environment")->AddComponent<Environment>();
    // Sky and fog are switched off so that only light and shadow decide how bright the ground
    // looks.
    env->drawSky = false;
    env->fogDensity = 0.0f;
    // One unit thick and centred at -0.5, the slab has its top at y = 0; the pillar, 4 high and
    // centred at 2, stands exactly on it.
    Box({0, -0.5f, 0}, {30, 1, 30}, Color{0.8f, 0.8f, 0.8f, 1});
    Box({0, 2, 0}, {1, 4, 1}, Color{0.8f, 0.8f, 0.8f, 1});
    // With the sun 50 degrees up, a pillar 4 high throws a shadow of 4 / tan 50, about 3.4, past
    // its far face at z = 0.5, so to about z = 3.9. The point at z = 2.2 lies within it, while x =
    // 2.5 is well clear of the pillar's half width of 0.5.
    const Vector3 shadowed{0, 0, 2.2f}, lit{0, 0, -2.2f}, litAside{2.5f, 0, 2.2f};
    RgbImage img = Frames();
    float dark = Luma(Around(img, cam->WorldToScreenPoint(shadowed)));
    float bright = Luma(Around(img, cam->WorldToScreenPoint(lit)));
    float aside = Luma(Around(img, cam->WorldToScreenPoint(litAside)));
    EXPECT_LT(dark, bright * 0.75f) << "dark " << dark << " bright " << bright;
    EXPECT_NEAR(aside, bright, 0.05f) << "ground beside the shadow is lit like the open ground";

    // Only this switch changes between the two images, so the spot brightening to the open
    // ground's level shows that the shadow alone had darkened it.
    env->shadows = false;
    img = Frames(1);
    EXPECT_NEAR(Luma(Around(img, cam->WorldToScreenPoint(shadowed))), bright, 0.05f)
        << "without shadows the same ground is as bright as the open ground";
}

TEST_F(LookTest, TheSkyRunsFromItsZenithColourDownToTheHorizon) {
    // The view tilts up by 0.8 over 10, nearly 5 degrees, which puts the horizon below the middle
    // of the image and leaves more rows to the sky.
    Camera* cam = MakeCamera({0, 1, 0}, {0, 1.8f, 10});
    auto* env = g.world.CreateObject("Environment")->AddComponent<Environment>();
    env->skyZenith = Color{0.1f, 0.2f, 0.7f, 1};
    env->skyHorizon = Color{0.9f, 0.85f, 0.75f, 1};
    RgbImage img = Frames();
    // The horizon: where a far point at eye height lands on the screen.
    const int horizon = kLookHeight - 1 - static_cast<int>(cam->WorldToScreenPoint({0, 1, 5000}).y);
    // A horizon below row 80 guarantees at least eight samples in the loop, from row 1 to row 71,
    // so the gradient check cannot pass on an empty range.
    ASSERT_GT(horizon, kLookHeight / 3);
    ASSERT_LT(horizon, kLookHeight);
    // Down a column from the top edge to the horizon the sky only ever gets paler and less blue.
    float lastLuma = -1.0f, lastBlueLead = 2.0f;
    // The starting values of -1 and 2 lie outside what a colour can give, so the first row passes
    // whatever it is. From the set colours, brightness should climb from about 0.23 towards 0.85
    // and the lead of blue over red fall from 0.6 towards -0.15.
    for (int y = 1; y < horizon - 2; y += 10) {
        Color c = img.GetPixel(kLookWidth / 2, y);
        EXPECT_GE(Luma(c), lastLuma - 0.01f) << "row " << y;
        EXPECT_LE(c.b - c.r, lastBlueLead + 0.01f) << "row " << y;
        lastLuma = Luma(c);
        lastBlueLead = c.b - c.r;
    }
    Color top = img.GetPixel(kLookWidth / 2, 1), low = img.GetPixel(kLookWidth / 2, horizon - 2);
    // The margin is well under the zenith colour's own lead of 0.6, because the top row of a
    // nearly level view is still far from straight up.
    EXPECT_GT(top.b, top.r + 0.25f) << "the zenith end is deep blue";
    EXPECT_NEAR(low.r, env->skyHorizon.r, 0.08f) << "the horizon end takes the horizon colour";
    EXPECT_NEAR(low.b, env->skyHorizon.b, 0.08f);
}

TEST_F(LookTest, ASelectedTowersRangeDiscIsDrawnAroundIt) {
    Camera* cam = MakeCamera({0, 20, -0.01f}, {0, 0, 0});
    MakeSun({60, 30, 0});
    Box({0, -0.5f, 0}, {40, 1, 40}, Color{0.35f, 0.5f, 0.3f, 1});
    // The disc starts dormant, so the first capture shows bare ground to compare with.
    SceneObject* disc = g.world.CreateObject("Range", nullptr, Creation::Dormant);
    auto* mr = disc->AddComponent<MeshRenderer>();
    mr->SetPrimitive(PrimitiveType::Disc);
    mr->SetSharedMaterial(std::make_shared<Material>("Range", Color{0.55f, 0.95f, 1.0f, 0.85f}));
    auto* indicators = g.world.CreateObject("IndicatorControl")->AddComponent<IndicatorControl>();
    indicators->rangeIndicator = &disc->transform();
    indicators->Init();
    UnitStat stat;
    stat.range = 5.0f;
    UnitTower* tower = Tower(stat, [](UnitTower& t) { t.type = _TowerType::Turret; });
    // For a range of 5 these lie just within the edge, halfway out and clearly beyond it, a little
    // above the ground's top at y = 0.
    const Vector3 rim{4.9f, 0.05f, 0}, inside{2.5f, 0.05f, 0}, outside{7, 0.05f, 0};
    RgbImage before = Frames();
    IndicatorControl::ShowTowerRangeIndicator(tower);
    RgbImage after = Frames();
    // The rim is narrow, so a 3 by 3 square is used; a wider average would blend in the ground and
    // the faint inside.
    Color rimBefore = Around(before, cam->WorldToScreenPoint(rim), 1);
    Color rimAfter = Around(after, cam->WorldToScreenPoint(rim), 1);
    EXPECT_GT(rimAfter.b, rimBefore.b + 0.3f) << "the rim shows in the disc's colour";
    Color in = Around(after, cam->WorldToScreenPoint(inside));
    Color inBefore = Around(before, cam->WorldToScreenPoint(inside));
    EXPECT_GT(in.b, inBefore.b + 0.04f) << "the inside is tinted";
    EXPECT_LT(in.b, rimAfter.b - 0.1f) << "but fainter than the rim, so the ground shows through";
    Color out = Around(after, cam->WorldToScreenPoint(outside));
    Color outBefore = Around(before, cam->WorldToScreenPoint(outside));
    EXPECT_NEAR(out.b, outBefore.b, 0.02f) << "nothing beyond the range";
    IndicatorControl::ClearRangeIndicator();
    RgbImage cleared = Frames();
    // Compared with the image from before the selection, so clearing has to remove the disc
    // completely.
    EXPECT_NEAR(Around(cleared, cam->WorldToScreenPoint(rim), 1).b, rimBefore.b, 0.02f);
}

TEST_F(LookTest, ABeamGlowsAroundAWhiteHotCoreWhereAPlainLineIsOnlyItsOwnWidth) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0}, Color::black());
    auto* env = g.world.CreateObject("Environment")->AddComponent<Environment>();
    env->drawSky = false;
    env->fogDensity = 0.0f;
    // Both lines share width and colour and differ only in glow, so any difference between them
    // comes from it. A width of 0.2 puts the edge 0.1 from the centre line.
    auto line = [&](float y, float glow) {
        auto* l = g.world.CreateObject("Line")->AddComponent<LineRenderer>();
        l->SetPositions({{-4, y, 0}, {4, y, 0}});
        l->SetWidth(0.2f, 0.2f);
        l->SetColors(Color{1, 0.2f, 0.1f, 1}, Color{1, 0.2f, 0.1f, 1});
        l->glow = glow;
        return l;
    };
    line(1.5f, 0.0f);
    line(-1.5f, 3.0f);
    RgbImage img = Frames();
    auto at = [&](float y) { return Around(img, cam->WorldToScreenPoint({0, y, 0}), 1); };
    // Half a width beyond the line's edge: dark beside the plain line, lit by the beam's halo.
    const float aside = 0.2f;
    EXPECT_LT(Luma(at(1.5f + aside)), 0.02f) << "a plain line stops at its width";
    EXPECT_GT(Luma(at(-1.5f + aside)), 0.04f) << "the beam's halo reaches beyond its core";
    // The second probe sits 0.36 from the centre, 0.26 past the edge, against 0.1 past it for the
    // first.
    EXPECT_GT(Luma(at(-1.5f + aside)), Luma(at(-1.5f + 0.36f))) << "and fades outwards";
    Color plain = at(1.5f), core = at(-1.5f);
    EXPECT_NEAR(plain.g, 0.2f, 0.08f) << "the plain line keeps its colour";
    // Green tells white from red here: it starts at 0.2 and has room to rise, whereas red is
    // already at 1.
    EXPECT_GT(core.g, plain.g + 0.3f) << "the beam's core burns towards white";
    EXPECT_GT(core.r, 0.9f);
}

TEST_F(LookTest, ADirectionalTowersConeCoversItsFieldOfViewAndNothingBesideIt) {
    Camera* cam = MakeCamera({0, 20, -0.01f}, {0, 0, 0});
    MakeSun({60, 30, 0});
    Box({0, -0.5f, 0}, {40, 1, 40}, Color{0.35f, 0.5f, 0.3f, 1});
    SceneObject* cone = g.world.CreateObject("Cone", nullptr, Creation::Dormant);
    SceneObject* mesh = g.world.CreateObject("Mesh", &cone->transform());
    // Lifted a little so that the marker does not share a plane with the ground's top, where the
    // two would flicker through each other.
    mesh->transform().SetLocalPosition({0, 0.06f, 0});
    auto* mr = mesh->AddComponent<MeshRenderer>();
    mr->SetSharedMaterial(std::make_shared<Material>("Cone", Color{1.0f, 0.82f, 0.35f, 0.8f}));
    auto* indicators = g.world.CreateObject("IndicatorControl")->AddComponent<IndicatorControl>();
    indicators->rangeIndicatorCone = &cone->transform();
    indicators->Init();
    UnitStat stat;
    stat.range = 6.0f;
    UnitTower* tower = Tower(stat, [](UnitTower& t) {
        t.type = _TowerType::Turret;
        t.directionalTargeting = true;
        // The field of view is the full angle, so 60 means 30 degrees to either side of the
        // facing, which is +z for this unturned tower.
        t.dirScanFOV = 60.0f;
    });
    RgbImage before = Frames();
    IndicatorControl::ShowTowerRangeIndicator(tower);
    RgbImage after = Frames();
    // Adds up the absolute change of each channel between the two images, so a marker that darkens
    // one channel and lifts another still counts.
    auto tint = [&](Vector3 p) {
        Color a = Around(after, cam->WorldToScreenPoint(p), 1), b = Around(before, cam->WorldToScreenPoint(p), 1);
        // However the player's palette colours the marker, it changes the ground it covers.
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    };
    // Half a rim's width in from the range of 6, which is the middle of the rim band.
    const float edge = 6.0f - IndicatorControl::kConeRimWidth * 0.5f;
    EXPECT_GT(tint({0, 0.05f, 3.5f}), 0.05f) << "ahead, inside the field of view, the ground is tinted";
    EXPECT_GT(tint({0, 0.05f, edge}), tint({0, 0.05f, 3.5f}) + 0.05f) << "the rim is bolder than the field";
    // 0.42 and 0.906 are the sine and cosine of 25 degrees, so this point is as far from the tower
    // as the one straight ahead.
    EXPECT_GT(tint({3.5f * 0.42f, 0.05f, 3.5f * 0.906f}), 0.05f) << "25 degrees off the facing: inside";
    EXPECT_LT(tint({3.5f, 0.05f, 0}), 0.03f) << "90 degrees off: outside the cone";
    EXPECT_LT(tint({0, 0.05f, -3.5f}), 0.03f) << "behind the tower: nothing";
    EXPECT_LT(tint({0, 0.05f, 7.5f}), 0.03f) << "beyond the range: nothing";
}

TEST_F(LookTest, ATierFourTowerCoversMoreOfTheScreenThanItsTierOneTwin) {
    Camera* cam = MakeCamera({0, 4, -7}, {0, 1, 0}, Color::black());
    (void)cam;
    MakeSun({50, -30, 0});
    const _TowerType types[] = {_TowerType::Turret,   _TowerType::AOE,  _TowerType::Support,
                                _TowerType::Resource, _TowerType::Mine, _TowerType::Block};
    for (_TowerType type : types) {
        SCOPED_TRACE(static_cast<int>(type));
        int covered[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            UnitTower* tower = Tower({}, [&](UnitTower& t) {
                t.type = type;
                t.level = i == 0 ? 1 : 4;
            });
            tower->sceneObject().AddComponent<TowerModel>();
            RgbImage img = Frames();
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    covered[i] += Luma(img.GetPixel(x, y)) > 0.02f ? 1 : 0;
            g.world.Destroy(&tower->sceneObject());
            // The extra frame lets the destroyed tower leave the picture, or its pixels would be
            // counted for the next one.
            Frames(1);
        }
        EXPECT_GT(covered[0], 200) << "the tier-1 tower is in view";
        // Multiplying before the integer division keeps the ratio: 1000 pixels at tier 1 demand
        // more than 1250 at tier 4.
        EXPECT_GT(covered[1], covered[0] * 5 / 4) << "tier 1: " << covered[0] << " pixels, tier 4: " << covered[1];
    }
}

} // namespace
} // namespace vh
