#include "app/WindowedMode.h"

#include "platform/World.h"
#include "platform/assets/SceneManager.h"
#include "platform/backend/WindowedApp.h"
#include "platform/render/DemoScenes.h"

#include <cstdio>

namespace vh {

namespace {

// Keeps the render check's UI laid out for the current window size.
class RenderCheckUi final : public WorldSystem {
public:
    UiDrawList list;
    DemoScenes::RenderCheckLayout layout;
    void OnFrameInput(World& world) override {
        DemoScenes::FillRenderCheckUi(list, layout, world.input.screenWidth, world.input.screenHeight);
    }
};

std::string KnownScenes() {
    std::string out;
    for (std::string_view n : DemoScenes::Names())
        out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

} // namespace

int RunWindowed(const CommandLine& cl, const std::function<int(const CommandLine&)>& headless) {
    std::string scene = cl.scene.empty() ? "Start" : cl.scene;
    const bool builtIn = DemoScenes::Exists(scene);
    World world;
    world.random.Seed(cl.seed);
    if (builtIn)
        world.CreateScene(scene);

    AppOptions options;
    options.window.hidden = cl.hidden;
    // Screenshots count fixed frames so the same command gives the same picture.
    if (!cl.screenshot.empty()) {
        options.frames = cl.frames;
        options.fixedFrameLength = 1.0 / 60.0;
        options.screenshotPath = cl.screenshot;
    } else {
        options.frames = cl.framesGiven ? cl.frames : -1;
    }
    options.audio = !cl.hidden && cl.screenshot.empty();

    auto app = WindowedApp::Open(world, options);
    if (app.IsError()) {
        if (!cl.screenshot.empty()) {
            std::fprintf(stderr, "vornhald: cannot take a screenshot: %s\n", app.GetError().message.c_str());
            return 1;
        }
        std::printf("vornhald: no display (%s); running headless\n", app.GetError().message.c_str());
        std::fflush(stdout);
        return headless(cl);
    }

    RenderCheckUi* checkUi = nullptr;
    if (scene == "RenderCheck") {
        checkUi = &world.AddSystem<RenderCheckUi>();
        DemoScenes::BuildRenderCheck(world, checkUi->list, world.input.screenWidth, world.input.screenHeight);
        app.Value()->SetUiDrawList(&checkUi->list);
    } else if (builtIn) {
        DemoScenes::BuildTestLevel(world);
    } else if (auto loaded = SceneManager::Get(world).LoadScene(scene); loaded.IsError()) {
        std::fprintf(stderr, "vornhald: %s (built-in scenes: %s)\n", loaded.GetError().message.c_str(),
                     KnownScenes().c_str());
        return 2;
    }

    auto ran = app.Value()->Run();
    if (ran.IsError()) {
        std::fprintf(stderr, "vornhald: %s\n", ran.GetError().message.c_str());
        return 1;
    }
    if (!cl.screenshot.empty())
        std::printf("vornhald: saved frame %d of scene %s to %s\n", app.Value()->framesRun(), scene.c_str(),
                    cl.screenshot.c_str());
    return 0;
}

} // namespace vh
