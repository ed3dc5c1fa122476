// The windowed renderer under a real (virtual) display: a known scene drawn to an image whose regions show
// each element in its colour, the same picture twice, the blur, and the PNG round trip.
#include "platform/DisplayState.h"
#include "platform/World.h"
#include "platform/backend/WindowedApp.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ScreenBlur.h"
#include "platform/render/ScreenCapture.h"
#include "presentation/DemoScenes.h"
#include "support/HiddenWindow.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using vh::test::HasDisplay;
using vh::test::HiddenWindowOptions;

// The system's GL driver and D-Bus keep a few allocations until exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\n"
           "leak:libX11.so\nleak:libxcb.so\n";
}

namespace vh {
namespace {

constexpr int kWidth = 640;

constexpr int kHeight = 360;

// Pixel in image coordinates from a screen point (origin bottom-left).
struct Probe {
    int x, y;
};
Probe ToImage(Vector3 screen) {
    return {static_cast<int>(screen.x), kHeight - 1 - static_cast<int>(screen.y)};
}

bool IsRed(Color c) {
    return c.r > 0.3f && c.r > 2.0f * c.g && c.r > 2.0f * c.b;
}
bool IsGreen(Color c) {
    return c.g > 0.8f && c.r < 0.25f && c.b < 0.25f;
}
bool IsYellow(Color c) {
    return c.r > 0.7f && c.g > 0.6f && c.b < 0.35f;
}
bool IsBlue(Color c) {
    return c.b > 0.7f && c.r < 0.3f && c.g < 0.45f;
}
bool IsWhite(Color c) {
    return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
}

// Share of pixels in the rectangle (image coordinates) that pass the test.
template <typename Pred> float Share(const RgbImage& img, int x0, int y0, int x1, int y1, Pred pred) {
    int hits = 0, total = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            ++total;
            hits += pred(img.GetPixel(x, y)) ? 1 : 0;
        }
    }
    return total ? static_cast<float>(hits) / static_cast<float>(total) : 0.0f;
}

// A UI rectangle (bottom-left origin) in image coordinates, shrunk by a margin.
void ImageRect(const UiRect& r, int margin, int& x0, int& y0, int& x1, int& y1) {
    x0 = static_cast<int>(r.x) + margin;
    x1 = static_cast<int>(r.x + r.width) - margin;
    y0 = kHeight - static_cast<int>(r.y + r.height) + margin;
    y1 = kHeight - static_cast<int>(r.y) - margin;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay())
            GTEST_SKIP() << "no display (DISPLAY is not set); the renderer needs one, e.g. Xvfb";
    }

    // Renders the check scene for a few fixed frames; false (and a skip) when no window can be opened.
    // `whileOpen` runs before the window closes.
    bool Render(World& world, RgbImage& out, DemoScenes::RenderCheckLayout& layout, bool blur = false,
                const std::function<void()>& whileOpen = {}, const std::function<void(UiDrawList&)>& addUi = {}) {
        world.random.Seed(7);
        AppOptions options = HiddenWindowOptions(kWidth, kHeight);
        auto app = WindowedApp::Open(world, options);
        if (app.IsError()) {
            skipReason = app.GetError().message;
            return false;
        }
        UiDrawList ui;
        layout = DemoScenes::BuildRenderCheck(world, ui, kWidth, kHeight);
        if (addUi)
            addUi(ui);
        if (blur)
            Camera::main(world)->sceneObject().AddComponent<ScreenBlur>()->SetStrength(1.0f);
        app.Value()->SetUiDrawList(&ui);
        for (int i = 0; i < 3; ++i)
            app.Value()->RunFrame(1.0 / 60.0);
        out = ScreenCapture::Of(world).Capture();
        if (whileOpen)
            whileOpen();
        return true;
    }
    std::string skipReason;
};

TEST_F(RendererTest, EachElementShowsInItsRegionAndColour) {
    World world;
    RgbImage img;
    DemoScenes::RenderCheckLayout layout;
    if (!Render(world, img, layout))
        GTEST_SKIP() << "no window: " << skipReason;
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    Camera* cam = Camera::main(world);
    ASSERT_NE(cam, nullptr);

    // The background where nothing is drawn.
    Color corner = img.GetPixel(3, kHeight / 2);
    EXPECT_NEAR(corner.r, 0.1f, 0.02f);
    EXPECT_NEAR(corner.b, 0.12f, 0.02f);

    Probe cube = ToImage(cam->WorldToScreenPoint(layout.cubeCenter));
    EXPECT_GT(Share(img, cube.x - 10, cube.y - 10, cube.x + 10, cube.y + 10, IsRed), 0.95f);

    Probe line = ToImage(cam->WorldToScreenPoint((layout.lineStart + layout.lineEnd) * 0.5f));
    EXPECT_GT(Share(img, line.x - 20, line.y - 2, line.x + 20, line.y + 2, IsGreen), 0.95f);
    // A ribbon of width 0.4 at depth 10 is about 12 pixels tall: nothing green well above it.
    EXPECT_EQ(Share(img, line.x - 20, line.y - 20, line.x + 20, line.y - 14, IsGreen), 0.0f);

    Probe burst = ToImage(cam->WorldToScreenPoint(layout.burstCenter));
    EXPECT_GT(Share(img, burst.x - 15, burst.y - 15, burst.x + 15, burst.y + 15, IsYellow), 0.6f);
    // The burst has a radius of about one unit (31 pixels): none of it reaches three units away.
    EXPECT_EQ(Share(img, burst.x + 95, burst.y - 15, burst.x + 125, burst.y + 15, IsYellow), 0.0f);

    int x0, y0, x1, y1;
    ImageRect(layout.title, 0, x0, y0, x1, y1);
    float titleInk = Share(img, x0, y0, x1, y1, IsWhite);
    EXPECT_GT(titleInk, 0.05f) << "the title text should leave white ink";
    EXPECT_LT(titleInk, 0.6f) << "text is letters, not a filled box";

    ImageRect(layout.button, 3, x0, y0, x1, y1);
    // Button: blue all round its label, white letters in its middle.
    EXPECT_GT(Share(img, x0, y0, x0 + 20, y1, IsBlue), 0.95f);
    EXPECT_GT(Share(img, x1 - 20, y0, x1, y1, IsBlue), 0.95f);
    int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    EXPECT_GT(Share(img, cx - 40, cy - 12, cx + 40, cy + 12, IsWhite), 0.08f);
}

// A rounded panel keeps corners of its sprite's drawn size however large it is stretched: a big panel
// is filled a few pixels from its corner along the edge, and only the very corner is cut away.
TEST_F(RendererTest, ARoundedPanelKeepsSmallCornersWhenStretched) {
    World world;
    RgbImage img;
    DemoScenes::RenderCheckLayout layout;
    const UiRect panel{100.0f, 60.0f, 440.0f, 240.0f};
    auto addPanel = [&](UiDrawList& ui) {
        UiQuad q;
        q.rect = panel;
        q.sprite = "UISprite";
        ui.AddQuad(q);
    };
    if (!Render(world, img, layout, false, {}, addPanel))
        GTEST_SKIP() << "no window: " << skipReason;
    int x0, y0, x1, y1;
    ImageRect(panel, 0, x0, y0, x1, y1);
    // Image rows run downwards: (x0, y1 - 1) is the panel's bottom-left pixel.
    EXPECT_GT(Share(img, x0 + 20, y1 - 4, x0 + 30, y1 - 2, IsWhite), 0.9f) << "the edge runs close to the corner";
    EXPECT_GT(Share(img, x0 + 2, y1 - 30, x0 + 4, y1 - 20, IsWhite), 0.9f);
    EXPECT_EQ(Share(img, x0, y1 - 2, x0 + 2, y1, IsWhite), 0.0f) << "the corner itself is rounded off";
    EXPECT_GT(Share(img, x0 + 100, y0 + 60, x0 + 200, y0 + 120, IsWhite), 0.99f);
}

TEST_F(RendererTest, SameSceneGivesTheSameImage) {
    RgbImage first, second;
    DemoScenes::RenderCheckLayout layout;
    {
        World world;
        if (!Render(world, first, layout))
            GTEST_SKIP() << "no window: " << skipReason;
    }
    {
        World world;
        ASSERT_TRUE(Render(world, second, layout));
    }
    ASSERT_EQ(first.rgb.size(), second.rgb.size());
    EXPECT_TRUE(first.rgb == second.rgb);
}

TEST_F(RendererTest, BlurSoftensTheSceneButNotTheUi) {
    RgbImage sharp, blurred;
    DemoScenes::RenderCheckLayout layout;
    {
        World world;
        if (!Render(world, sharp, layout))
            GTEST_SKIP() << "no window: " << skipReason;
    }
    World world;
    ASSERT_TRUE(Render(world, blurred, layout, true));
    Camera* cam = Camera::main(world);
    Probe line = ToImage(cam->WorldToScreenPoint((layout.lineStart + layout.lineEnd) * 0.5f));
    // Just outside the ribbon's top edge: background when sharp, a green glow when blurred.
    Color outsideSharp = sharp.GetPixel(line.x, line.y - 9);
    Color outsideBlurred = blurred.GetPixel(line.x, line.y - 9);
    EXPECT_LT(outsideSharp.g, 0.15f);
    EXPECT_GT(outsideBlurred.g, outsideSharp.g + 0.05f);
    int x0, y0, x1, y1;
    ImageRect(layout.button, 3, x0, y0, x1, y1);
    EXPECT_GT(Share(blurred, x0, y0, x0 + 20, y1, IsBlue), 0.95f);
}

TEST_F(RendererTest, ScreenshotRoundTripsThroughPng) {
    World world;
    RgbImage img;
    DemoScenes::RenderCheckLayout layout;
    std::string path =
        (std::filesystem::temp_directory_path() / ("vh_shot_" + std::to_string(getpid()) + ".png")).string();
    bool saved = false;
    if (!Render(world, img, layout, false, [&] { saved = !ScreenCapture::Of(world).SaveToFile(path).IsError(); }))
        GTEST_SKIP() << "no window: " << skipReason;
    ASSERT_TRUE(saved);
    // Once the window is gone there is nothing to capture any more.
    EXPECT_TRUE(ScreenCapture::Of(world).SaveToFile(path + ".late").IsError());
    auto back = ReadPng(path);
    std::filesystem::remove(path);
    ASSERT_FALSE(back.IsError()) << back.GetError().message;
    EXPECT_EQ(back.Value().width, kWidth);
    EXPECT_TRUE(back.Value().rgb == img.rgb);
}

TEST(ScreenCaptureTest, HeadlessHasNothingToSave) {
    World world;
    auto saved = ScreenCapture::Of(world).SaveToFile("/tmp/never.png");
    ASSERT_TRUE(saved.IsError());
    EXPECT_NE(saved.GetError().message.find("nothing is drawn"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("/tmp/never.png"));
    auto bad = WritePng(RgbImage{}, "/tmp/empty.png");
    EXPECT_TRUE(bad.IsError());
    RgbImage tiny{1, 1, {255, 0, 0}};
    auto unwritable = WritePng(tiny, "/nonexistent-dir/shot.png");
    ASSERT_TRUE(unwritable.IsError());
    EXPECT_NE(unwritable.GetError().message.find("/nonexistent-dir/shot.png"), std::string::npos);
}

} // namespace
} // namespace vh

namespace vh {
namespace {

// The player's screen settings reach the open window and the renderer on the next frame, with no reopening.
TEST_F(RendererTest, ADisplayRequestChangesTheWindowAndTheRendererAtOnce) {
    // The full-quality path, so multisampling is offered even on a software rasteriser.
    ::setenv("VORNHALD_RENDER_QUALITY", "high", 1);
    struct Restore {
        ~Restore() { ::unsetenv("VORNHALD_RENDER_QUALITY"); }
    } restore;
    World world;
    world.random.Seed(7);
    DisplayRequest request;
    request.windowWidth = kWidth;
    request.windowHeight = kHeight;
    request.msaa = 0;
    DisplayState::Of(world).Request(request);
    AppOptions options = HiddenWindowOptions(kWidth, kHeight);
    auto app = WindowedApp::Open(world, options);
    if (app.IsError())
        GTEST_SKIP() << app.GetError().message;
    // A box on a floor under a high sun, seen from above: its shadow is the only dark patch.
    SceneObject* camera = world.CreateObject("Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>();
    camera->transform().SetPosition({0.0f, 12.0f, -8.0f});
    camera->transform().LookAt({0.0f, 0.0f, 0.0f});
    SceneObject* sun = world.CreateObject("Sun");
    sun->AddComponent<Light>();
    sun->transform().SetRotation(Quaternion::Euler(60.0f, 30.0f, 0.0f));
    SceneObject* floor = world.CreateObject("Floor");
    floor->AddComponent<MeshRenderer>()->SetPrimitive(PrimitiveType::Plane);
    floor->transform().SetLocalScale({3.0f, 1.0f, 3.0f});
    SceneObject* box = world.CreateObject("Box");
    box->AddComponent<MeshRenderer>()->SetPrimitive(PrimitiveType::Cube);
    box->transform().SetPosition({0.0f, 1.5f, 0.0f});
    box->transform().SetLocalScale({2.0f, 3.0f, 2.0f});
    UiDrawList ui;
    app.Value()->SetUiDrawList(&ui);
    WindowedApp& a = *app.Value();
    a.RunFrame(1.0 / 60.0);
    EXPECT_EQ(a.renderer().samples(), 0) << "the request read as the window opened";
    EXPECT_TRUE(a.renderer().shadowsOn());
    const RgbImage withShadows = ScreenCapture::Of(world).Capture();

    request.shadows = false;
    request.msaa = 2;
    request.windowWidth = kWidth / 2;
    request.windowHeight = kHeight / 2;
    DisplayState::Of(world).Request(request);
    a.RunFrame(1.0 / 60.0);
    a.RunFrame(1.0 / 60.0);
    int w = 0, h = 0;
    a.window().WindowSize(w, h);
    EXPECT_EQ(w, kWidth / 2);
    EXPECT_EQ(h, kHeight / 2);
    EXPECT_EQ(world.input.screenWidth, kWidth / 2) << "layout and pointers follow the new size";
    EXPECT_FALSE(a.renderer().shadowsOn());
    EXPECT_EQ(a.renderer().samples(), 2) << "the scene target is made again with the new sample count";

    // Back to the first size without shadows: the same view, lighter where the shadows fell.
    request.windowWidth = kWidth;
    request.windowHeight = kHeight;
    request.msaa = 0;
    DisplayState::Of(world).Request(request);
    a.RunFrame(1.0 / 60.0);
    a.RunFrame(1.0 / 60.0);
    const RgbImage without = ScreenCapture::Of(world).Capture();
    ASSERT_EQ(without.width, withShadows.width);
    ASSERT_EQ(without.height, withShadows.height);
    int lighter = 0, differ = 0;
    for (size_t i = 0; i < without.rgb.size(); i += 3) {
        int before = withShadows.rgb[i] + withShadows.rgb[i + 1] + withShadows.rgb[i + 2];
        int after = without.rgb[i] + without.rgb[i + 1] + without.rgb[i + 2];
        lighter += after > before + 30 ? 1 : 0;
        differ += after != before ? 1 : 0;
    }
    EXPECT_GT(lighter, 100) << "switching shadows off shows in the picture; " << differ << " pixels differ";
}

// A window the player sized by hand keeps its size through other display changes; F11 saves the same
// fullscreen setting the settings panel writes, without losing the file's other settings.
TEST_F(RendererTest, APlayerSizedWindowSurvivesDisplayChangesAndF11SavesTheSetting) {
    World world;
    DisplayRequest request;
    request.windowWidth = kWidth;
    request.windowHeight = kHeight;
    request.msaa = 0;
    DisplayState::Of(world).Request(request);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vh-f11-" + std::to_string(::getpid())) / "settings.json";
    std::filesystem::remove_all(file.parent_path());
    PlayerSettings authored;
    authored.musicVolume = 0.3f;
    authored.shadows = false;
    ASSERT_FALSE(SavePlayerSettings(file, authored).IsError());
    AppOptions options = HiddenWindowOptions(kWidth, kHeight);
    options.settingsFile = file;
    auto app = WindowedApp::Open(world, options);
    if (app.IsError())
        GTEST_SKIP() << app.GetError().message;
    UiDrawList ui;
    WindowedApp& a = *app.Value();
    a.SetUiDrawList(&ui);
    a.RunFrame(1.0 / 60.0);
    a.window().SetSize(kWidth - 140, kHeight - 60);
    a.RunFrame(1.0 / 60.0);

    request.shadows = false;
    DisplayState::Of(world).Request(request);
    a.RunFrame(1.0 / 60.0);
    int w = 0, h = 0;
    a.window().WindowSize(w, h);
    EXPECT_EQ(w, kWidth - 140) << "a quality change leaves the player's window size alone";
    EXPECT_EQ(h, kHeight - 60);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_F11;
    key.key.keysym.scancode = SDL_SCANCODE_F11;
    key.key.windowID = SDL_GetWindowID(a.window().handle());
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    a.RunFrame(1.0 / 60.0);
    a.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(DisplayState::RequestOf(&world).fullscreen);
    const SettingsLoad saved = LoadPlayerSettings(file);
    EXPECT_TRUE(saved.problem.empty()) << saved.problem;
    EXPECT_TRUE(saved.settings.fullscreen) << "F11 is saved like the settings panel's button";
    EXPECT_FLOAT_EQ(saved.settings.musicVolume, 0.3f) << "the file's other settings stay";
    EXPECT_FALSE(saved.settings.shadows);
    a.window().WindowSize(w, h);
    EXPECT_EQ(w, kWidth - 140) << "the request that F11 made does not resize the window either";

    request = DisplayState::RequestOf(&world);
    request.windowWidth = kWidth / 2;
    request.windowHeight = kHeight / 2;
    DisplayState::Of(world).Request(request);
    a.RunFrame(1.0 / 60.0);
    a.window().WindowSize(w, h);
    EXPECT_EQ(w, kWidth / 2) << "a new resolution setting is applied";
    EXPECT_EQ(h, kHeight / 2);
    std::filesystem::remove_all(file.parent_path());
}

} // namespace
} // namespace vh
