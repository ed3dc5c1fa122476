#include "app/WindowedMode.h"

#include "app/ReplayMode.h"
#include "app/StartupSettings.h"
#include "core/ReplayRecorder.h"
#include "meta/MetaServices.h"
#include "meta/SoundVolumes.h"
#include "platform/World.h"
#include "platform/assets/SceneManager.h"
#include "platform/backend/WindowedApp.h"
#include "presentation/AudioManager.h"
#include "presentation/DemoScenes.h"
#include "ui/UIAbilityButton.h"
#include "ui/UIBuildButton.h"
#include "ui/UIMainControl.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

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

// Every scene a player can name: the built-in ones, then the content folder's.
std::string KnownScenes(World& world) {
    std::string out;
    auto add = [&](std::string_view name) { out += (out.empty() ? "" : ", ") + std::string(name); };
    for (std::string_view n : DemoScenes::Names())
        add(n);
    for (const std::string& n : SceneManager::Get(world).SceneNames())
        add(n);
    return out;
}

std::string NamedDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value && *value)
            return value;
    }
    return {};
}

} // namespace

int RunWindowed(const CommandLine& cl, const std::function<int(const CommandLine&)>& headless) {
    // A replay names its own level and brings the upgrade levels it was played with.
    std::optional<Replay> replay;
    std::unique_ptr<ReplayStore> replayStore;
    if (!cl.replay.empty()) {
        auto loaded = LoadReplayFile(cl.replay);
        if (loaded.IsError()) {
            std::fprintf(stderr, "vornhald: %s\n", loaded.GetError().message.c_str());
            return 2;
        }
        replay = loaded.ReleaseValue();
        auto store = ReplayStore::Make(replay->store);
        if (store.IsError()) {
            std::fprintf(stderr, "vornhald: %s: %s\n", cl.replay.c_str(), store.GetError().message.c_str());
            return 2;
        }
        replayStore = store.ReleaseValue();
    }
    std::string scene = replay ? replay->scene : cl.scene.empty() ? "Start" : cl.scene;
    const bool builtIn = DemoScenes::Exists(scene);
    // The start screen's sound switch sets the level's two volumes.
    SoundVolumes::apply = [](float sfx, float music) {
        AudioManager::SetSFXVolume(sfx);
        AudioManager::SetMusicVolume(music);
    };
#ifdef __EMSCRIPTEN__
    // In the page, Run hands the loop to the browser and this function's stack is reused by every frame after
    // it: the world lives on the heap, for as long as the page is open.
    World& world = *new World();
#else
    World world;
#endif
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
        StartupSettings startup = LoadStartupSettings();
        ApplyStartupSettings(startup.settings, world, options);
        options.settingsFile = startup.file;
    }
    if (replay) {
        // Layout and pointer rays follow the screen, so a replay plays on the size it was recorded on.
        options.window.width = replay->screenWidth;
        options.window.height = replay->screenHeight;
        options.window.fullscreen = false;
    }
    options.audio = !cl.hidden && cl.screenshot.empty();
    // In the game's own scenes Escape is the back key (panels, then the previous screen, then the exit question).
    options.escapeQuits = builtIn;

    auto app = WindowedApp::Open(world, options);
    if (app.IsError()) {
        if (!cl.screenshot.empty()) {
            std::fprintf(stderr, "vornhald: cannot take a screenshot: %s\n", app.GetError().message.c_str());
            return 1;
        }
        // A display that was named but would not open is a fault to report; no display at all means a
        // machine without one, where the headless demo is the documented fallback.
        if (std::string named = NamedDisplay(); !named.empty()) {
            std::fprintf(stderr, "vornhald: cannot open the display '%s': %s\n", named.c_str(),
                         app.GetError().message.c_str());
            return 1;
        }
        std::printf("vornhald: no display (%s); running headless\n", app.GetError().message.c_str());
        std::fflush(stdout);
        return headless(cl);
    }

    // The level bars read the bought upgrade levels and the campaign's progress from the player's stores.
    if (replayStore) {
        UIBuildButton::saveStore = &replayStore->save();
        UIAbilityButton::saveStore = &replayStore->save();
    } else if (MetaServices* services = MetaServices::Get()) {
        UIBuildButton::saveStore = &services->save();
        UIAbilityButton::saveStore = &services->save();
        UIBuildButton::progressStore = &services->levels();
    }
    struct ClearStores {
        ~ClearStores() {
            UIBuildButton::saveStore = nullptr;
            UIAbilityButton::saveStore = nullptr;
            UIBuildButton::progressStore = nullptr;
        }
    } clearStores;

    // Every level played here is recorded (screenshots are pictures, not play).
    ReplayRecorder* recorder = nullptr;
    if (cl.screenshot.empty() || replay) {
        auto folder = ReplayFolder();
        recorder = &ReplayRecorder::Install(world, folder.IsError() ? std::filesystem::path() : folder.Value());
        if (!replay)
            recorder->storeSnapshot = [] {
                MetaServices* services = MetaServices::Get();
                return services ? SnapshotLevelStore(services->save()) : Json::object();
            };
        if (replay)
            recorder->StartPlayback(*replay);
    }

    RenderCheckUi* checkUi = nullptr;
    if (scene == "RenderCheck") {
        checkUi = &world.AddSystem<RenderCheckUi>();
        DemoScenes::BuildRenderCheck(world, checkUi->list, world.input.screenWidth, world.input.screenHeight);
        app.Value()->SetUiDrawList(&checkUi->list);
    } else if (builtIn) {
        DemoScenes::BuildTestLevel(world);
    } else if (auto loaded = SceneManager::Get(world).LoadScene(scene); loaded.IsError()) {
        std::fprintf(stderr, "vornhald: %s (scenes: %s)\n", loaded.GetError().message.c_str(),
                     KnownScenes(world).c_str());
        return 2;
    }

    // A level with its own interface pauses on the escape key instead of quitting.
    if (UIMainControl::instance)
        app.Value()->SetEscapeQuits(false);

    auto ran = app.Value()->Run();
    if (recorder)
        recorder->Finish();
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
