// Anchored layout on overlay canvases at several screen sizes and with both scaler modes.
#include "UiTestScene.h"

#include <cmath>

namespace vh::test {
namespace {

// Checks how anchors, pivots, offsets and canvas scale combine into rectangles in screen pixels,
// and which canvases are drawn and hit first. Most tests build a UiScene, place elements, run a
// frame so that the canvas takes its size from the screen, and compare world rectangles. Elements
// are laid out in canvas units, which the scale turns into pixels. The table drives one layout
// test through several screens; the remaining tests cover resizing, position changes, sizing and
// canvas order.
struct ScreenCase {
    const char* name;
    int width;
    int height;
    CanvasScaler::ScaleMode mode;
    float constantFactor;
    // 0 follows the width and 1 the height. At 1600 x 900 the ratios are 2 and 1.5, and halfway
    // gives the square root of 2 * 1.5, not the average 1.75.
    float match;
    // Screen pixels per canvas unit.
    float expectedScale;
};

// Reference resolution 800 x 600 for the scale-with-screen-size rows.
const ScreenCase kScreens[] = {
    {"constant1_800x600", 800, 600, CanvasScaler::ScaleMode::ConstantPixelSize, 1.0f, 0.0f, 1.0f},
    {"constant2_1600x1200", 1600, 1200, CanvasScaler::ScaleMode::ConstantPixelSize, 2.0f, 0.0f, 2.0f},
    {"screenWidth_1600x900", 1600, 900, CanvasScaler::ScaleMode::ScaleWithScreenSize, 1.0f, 0.0f, 2.0f},
    {"screenHeight_1600x900", 1600, 900, CanvasScaler::ScaleMode::ScaleWithScreenSize, 1.0f, 1.0f, 1.5f},
    {"screenBlend_1600x900", 1600, 900, CanvasScaler::ScaleMode::ScaleWithScreenSize, 1.0f, 0.5f, std::sqrt(3.0f)},
    {"screenWidth_400x300", 400, 300, CanvasScaler::ScaleMode::ScaleWithScreenSize, 1.0f, 0.0f, 0.5f},
};

class AnchoredLayout : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(AnchoredLayout, ElementsLandWhereTheirAnchorsSay) {
    const ScreenCase& c = GetParam();
    UiScene ui(c.width, c.height);
    // The scaler is set up before the first frame, so the first layout already uses it.
    auto* scaler = ui.canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = c.mode;
    scaler->scaleFactor = c.constantFactor;
    scaler->referenceResolution = {800.0f, 600.0f};
    scaler->matchWidthOrHeight = c.match;

    // Anchor and pivot are both the top-right corner, so the element's own corner sits 10 units
    // inside it. Its left edge is then 10 + 100 = 110 units from the right side, and its bottom
    // edge 60 from the top.
    RectTransform* corner = ui.Element("Corner", nullptr, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}});
    // The anchors span the full width, so the size's x is added to that span: -20 leaves 10 units
    // free at either side.
    RectTransform* bar = ui.Element("Bar", nullptr, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {-20, 40}});
    RectTransform* centre =
        ui.Element("Centre", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -20}, {60, 60}});
    ui.world.RunFrames(1);

    float s = c.expectedScale;
    float w = static_cast<float>(c.width);
    float h = static_cast<float>(c.height);
    EXPECT_NEAR(ui.canvas->scaleFactor(), s, 1e-4f);
    // The canvas measures itself in units: 1600 pixels at scale 2 are 800 units.
    EXPECT_NEAR(ui.canvas->size().x, w / s, 1e-2f);
    // For screenWidth_1600x900 the scale is 2, so this corner is at x = 1600 - 220 = 1380 and y =
    // 900 - 120 = 780, and measures 200 x 100.
    ExpectRect(corner->GetWorldRect(), w - 110 * s, h - 60 * s, 100 * s, 50 * s);
    ExpectRect(bar->GetWorldRect(), 10 * s, 5 * s, w - 20 * s, 40 * s);
    ExpectRect(centre->GetWorldRect(), w / 2 + 30 * s - 30 * s, h / 2 - 20 * s - 30 * s, 60 * s, 60 * s);

    // The factor overlays use to turn a screen point into a canvas point: 1 / factor for a constant
    // size, reference width / screen width when scaling with the width.
    if (c.mode == CanvasScaler::ScaleMode::ConstantPixelSize || c.match == 0.0f) {
        // Rows that follow the height or a blend are left out because the width ratio is not their
        // scale. At 1600 x 900 the ratio 800 / 1600 = 0.5 undoes a scale of 2, but not 1.5.
        float gameFactor = c.mode == CanvasScaler::ScaleMode::ConstantPixelSize ? 1.0f / scaler->scaleFactor
                                                                                : scaler->referenceResolution.x / w;
        UiRect r = centre->GetWorldRect();
        Vector2 screenCentre{r.x + r.width / 2, r.y + r.height / 2};
        Vector2 canvasPoint = screenCentre * gameFactor;
        EXPECT_NEAR(canvasPoint.x, ui.canvas->size().x / 2 + 30, 1e-2f);
        EXPECT_NEAR(canvasPoint.y, ui.canvas->size().y / 2 - 20, 1e-2f);
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold only characters
// allowed there.
INSTANTIATE_TEST_SUITE_P(Screens, AnchoredLayout, ::testing::ValuesIn(kScreens),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(RectTransform, KeepsItsAnchoredPositionWhenTheScreenResizes) {
    UiScene ui(800, 600);
    RectTransform* corner = ui.Element("Corner", nullptr, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}});
    ui.world.RunFrames(1);
    ExpectRect(corner->GetWorldRect(), 690, 540, 100, 50);
    // The canvas picks up the new screen size during a frame, so one is run before the rectangle
    // is read. The left edge then moves from 800 - 110 = 690 to 1024 - 110 = 914.
    ui.world.input.screenWidth = 1024;
    ui.world.input.screenHeight = 768;
    ui.world.RunFrames(1);
    ExpectRect(corner->GetWorldRect(), 914, 708, 100, 50);
    EXPECT_EQ(corner->anchoredPosition, Vector2(-10, -10));
}

TEST(RectTransform, LocalPositionAndAnchoredPositionStayInStep) {
    UiScene ui(800, 600);
    RectTransform* panel = ui.Element("Panel", nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 100}});
    ui.world.RunFrames(1);
    // Canvas pivot is its centre, so the bottom-left anchor lies at (-400, -300) in the canvas's space.
    EXPECT_EQ(panel->transform().localPosition(), Vector3(-400, -300, 0));

    // A local position set directly is carried back to the anchored one by taking away the
    // anchor's place: 0 + 400 = 400 and 9999 + 300 = 10299.
    panel->transform().SetLocalPosition({0, 9999, 0});
    ui.world.RunFrames(1);
    EXPECT_EQ(panel->anchoredPosition, Vector2(400, 10299));

    // The other direction, with no frame in between: 50 - 400 = -350 and 60 - 300 = -240.
    panel->anchoredPosition = {50, 60};
    ExpectRect(panel->GetWorldRect(), 50, 60, 200, 100);
    EXPECT_EQ(panel->transform().localPosition(), Vector3(-350, -240, 0));
}

TEST(RectTransform, SetSizeWithCurrentAnchorsAccountsForTheStretch) {
    UiScene ui(800, 600);
    // The anchors span half the width, 400, and the full height, 600. The size delta is what must
    // be added to reach the wanted size: 300 - 400 = -100 and 100 - 600 = -500.
    RectTransform* stretched = ui.Element("Stretch", nullptr, {{0.25f, 0}, {0.75f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    stretched->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    stretched->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 100);
    EXPECT_EQ(stretched->sizeDelta, Vector2(-100, -500));
    EXPECT_EQ(stretched->size(), Vector2(300, 100));
    // The pivot is at the middle of the span, (400, 300), so the left edge is at 400 - 150 and the
    // bottom at 300 - 50.
    ExpectRect(stretched->GetWorldRect(), 250, 250, 300, 100);
}

TEST(CanvasScaler, DegenerateSettingsKeepAFiniteCanvas) {
    CanvasScaler scaler;
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    // Screen size is divided by the factor to get the canvas size, so a zero must not come
    // through.
    scaler.scaleFactor = 0.0f;
    EXPECT_GT(scaler.ComputeScaleFactor(800, 600), 0.0f);
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // A reference width of 0 cannot serve as a divisor; the result must be exactly 1.
    scaler.referenceResolution = {0.0f, 600.0f};
    EXPECT_EQ(scaler.ComputeScaleFactor(800, 600), 1.0f);
}

TEST(Canvas, SortingOrderDecidesWhichCanvasIsOnTop) {
    UiScene ui(800, 600);
    ui.MakeButton("Low", {400, 300}, {100, 100});
    SceneObject* second = ui.world.CreateObject("Canvas2");
    auto* top = second->AddComponent<Canvas>();
    ui.MakeButton("High", {400, 300}, {100, 100}, &second->transform());
    ui.MoveMouse({400, 300});
    // Both canvases have the same sorting order here, so the one later in the scene receives the
    // hit.
    EXPECT_EQ(ui.events->GetHitObject()->name, "High");
    // A higher sortingOrder on the first canvas puts it on top although it comes first in the scene.
    ui.canvas->sortingOrder = 5;
    top->sortingOrder = 1;
    // The pointer moves one pixel and is still over both buttons, so only the new sorting order
    // can change the result.
    ui.MoveMouse({401, 300});
    EXPECT_EQ(ui.events->GetHitObject()->name, "Low");
}

TEST(Canvas, RootCanvasesAreTheEnabledOnesOnActiveObjectsOfThisWorldsListedScenes) {
    UiScene ui(800, 600);
    using List = std::vector<Canvas*>;
    EXPECT_EQ(UICanvasSystem::RootCanvases(ui.world), List{ui.canvas});
    // Neither a template's canvas, a nested canvas, nor another world's canvas is a root canvas here.
    Scene& templates = ui.world.CreateHiddenScene("Templates");
    ui.world.CreateObjectInScene(templates, "Template")->AddComponent<Canvas>();
    SceneObject* nested = ui.world.CreateObject("Nested", &ui.canvas->transform());
    nested->AddComponent<Canvas>();
    UiScene other(800, 600);
    EXPECT_EQ(UICanvasSystem::RootCanvases(ui.world), List{ui.canvas});
    // Disabling the component and deactivating its object are separate switches, and either one
    // takes the canvas off the list.
    ui.canvas->SetEnabled(false);
    EXPECT_EQ(UICanvasSystem::RootCanvases(ui.world), List{});
    ui.canvas->SetEnabled(true);
    ui.canvas->sceneObject().SetActive(false);
    EXPECT_EQ(UICanvasSystem::RootCanvases(ui.world), List{});
    ui.canvas->sceneObject().SetActive(true);
    // A second root canvas: sortingOrder first, scene order between equals.
    SceneObject* second = ui.world.CreateObject("Second");
    auto* secondCanvas = second->AddComponent<Canvas>();
    // The list runs from bottom to top. The outer parentheses keep the macro from splitting the
    // braces at the comma.
    EXPECT_EQ(UICanvasSystem::RootCanvases(ui.world), (List{ui.canvas, secondCanvas}));
    // Neither sorting order has changed, so sibling position alone swaps the two.
    second->transform().SetAsFirstSibling();
    EXPECT_EQ(UICanvasSystem::RootCanvases(ui.world), (List{secondCanvas, ui.canvas}));
    second->transform().SetAsLastSibling();
    EXPECT_EQ(UICanvasSystem::RootCanvases(ui.world), (List{ui.canvas, secondCanvas}));
    // Now 1 against 0 outweighs being first in the scene, so this canvas moves to the end of the
    // list.
    ui.canvas->sortingOrder = 1;
    EXPECT_EQ(UICanvasSystem::RootCanvases(ui.world), (List{secondCanvas, ui.canvas}));
    ui.world.Destroy(second);
    // A frame is run after Destroy before the list is read again.
    ui.world.RunFrames(1);
    EXPECT_EQ(UICanvasSystem::RootCanvases(ui.world), List{ui.canvas});
}

} // namespace
} // namespace vh::test
