#include "platform/backend/WindowedApp.h"

#include "platform/Application.h"
#include "platform/DisplayState.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/SdlAudioDevice.h"
#include "platform/backend/WebPage.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderView.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/UICanvasSystem.h"

#include <SDL2/SDL.h>
#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace vh {

class WindowedApp::DrawSystem final : public WorldSystem {
public:
    explicit DrawSystem(WindowedApp& app) : app_(&app) {}
    void Detach() { app_ = nullptr; }
    void OnDraw(World& world) override {
        // Fast forward runs several game frames per displayed one; only the last is drawn.
        if (!app_ || !app_->drawThisFrame_)
            return;
        int w = 0, h = 0;
        app_->window_->DrawableSize(w, h);
        float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
        RenderView view;
        if (Camera* cam = Camera::main(world))
            view = RenderView::FromCamera(*cam, aspect);
        else
            view = RenderView::LookAt({0, 10, -10}, {0, 0, 0}, 60.0f, aspect);
        const UiDrawList* ui = app_->uiOverride_;
        if (!ui) {
            if (auto* canvases = world.GetSystem<UICanvasSystem>())
                ui = &canvases->drawList();
        }
        app_->renderer_->Render(world, view, ui, w, h);
    }

private:
    WindowedApp* app_;
};

namespace {

int DisplayRefreshRate(const GameWindow& window) {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window.handle());
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

} // namespace

ErrorOr<std::unique_ptr<WindowedApp>> WindowedApp::Open(World& world, const AppOptions& options) {
    // Touches arrive as finger events; SDL must not also turn the mouse into a touch.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    std::unique_ptr<WindowedApp> app(new WindowedApp(world, options));
    app->window_ = VH_TRY(GameWindow::Open(options.window));
    app->renderer_ = VH_TRY(GlRenderer::Create());
    // The UI pass builds its draw list in the draw step too; it must come before the drawing.
    UICanvasSystem::Get(world);
    app->draw_ = &world.AddSystem<DrawSystem>(*app);
    GlRenderer* renderer = app->renderer_.get();
    ScreenCapture::Of(world).SetSource([renderer] { return renderer->Capture(); });
    if (options.audio)
        AudioSystem::Of(world).SetDevice(SdlAudioDevice::Open());
    app->ApplyDisplayRequest(true);
    app->UpdateMetrics();
    app->frameRateCap_ = options.maxFrameRate > 0 ? options.maxFrameRate : DisplayRefreshRate(*app->window_);
    return app;
}

WindowedApp::~WindowedApp() {
    // The world may outlive the window: nothing may reach the renderer or the device after this.
    if (!draw_)
        return; // never finished opening: nothing was handed to the world
    draw_->Detach();
    ScreenCapture::Of(world_).SetSource(nullptr);
    AudioSystem::Of(world_).SetDevice(nullptr);
}

void WindowedApp::UpdateMetrics() {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window_->WindowSize(ww, wh);
    window_->DrawableSize(dw, dh);
    input_.SetWindowMetrics(ww, wh, dw, dh);
    world_.input.screenWidth = dw;
    world_.input.screenHeight = dh;
    world_.input.pixelsPerPoint = ww > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
}

void WindowedApp::ApplyDisplayRequest(bool force) {
    const DisplayState* state = world_.GetSystem<DisplayState>();
    if (!state || state->revision() == displayRevision_)
        return;
    displayRevision_ = state->revision();
    const DisplayRequest& r = state->request();
    renderer_->SetQuality(r.msaa, r.shadows);
    // The window opened with the options; at that point only the quality is the request's to set.
    if (force) {
        appliedWidth_ = r.windowWidth;
        appliedHeight_ = r.windowHeight;
        return;
    }
    // A hidden window (tests, screenshots) never goes fullscreen, as when it opens.
    if (window_->fullscreen() != r.fullscreen && !options_.window.hidden)
        window_->ToggleFullscreen();
    // A fullscreen window keeps a new resolution for when it leaves fullscreen.
    if (!window_->fullscreen() && (r.windowWidth != appliedWidth_ || r.windowHeight != appliedHeight_)) {
        window_->SetSize(r.windowWidth, r.windowHeight);
        appliedWidth_ = r.windowWidth;
        appliedHeight_ = r.windowHeight;
    }
    UpdateMetrics();
}

void WindowedApp::ToggleFullscreenSetting() {
    DisplayRequest r = DisplayState::RequestOf(&world_);
    r.fullscreen = options_.window.hidden ? !r.fullscreen : !window_->fullscreen();
    DisplayState::Of(world_).Request(r);
    if (options_.settingsFile.empty())
        return;
    // Read afresh: the settings panel may have saved other changes since the window opened.
    PlayerSettings settings = LoadPlayerSettings(options_.settingsFile).settings;
    settings.fullscreen = r.fullscreen;
    if (auto saved = SavePlayerSettings(options_.settingsFile, settings); saved.IsError())
        Log::Warning("Could not save the fullscreen setting: " + saved.GetError().message);
}

void WindowedApp::HandleEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (options_.escapeQuits && e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat)
            quit_ = true;
        // A replay playing owns the game's input; the window still answers its own keys and close button.
        Input ignored;
        switch (input_.Translate(e, world_.deviceInputBlocked ? ignored : world_.input)) {
        case WindowAction::Quit:
            quit_ = true;
            break;
        case WindowAction::ToggleFullscreen:
            // Applied with the next display request, like the settings panel's button.
            ToggleFullscreenSetting();
            break;
        case WindowAction::FocusLost:
            AudioSystem::Of(world_).SetPaused(true);
            Application::SetState(AppState::Background);
            focused_ = false;
            ApplyCursorLock();
            break;
        case WindowAction::FocusGained:
            AudioSystem::Of(world_).SetPaused(false);
            Application::SetState(AppState::Foreground);
            focused_ = true;
            break;
        case WindowAction::Resized:
            UpdateMetrics();
            break;
        case WindowAction::None:
            break;
        }
    }
}

void WindowedApp::ApplyCursorLock() {
    // The game asks for a captured mouse; the window gives it back whenever it loses focus.
    // Judged by what was last asked, not by what the window granted: a refused capture is asked for once,
    // not every frame (which would pin the pointer to the centre).
    bool want = world_.input.cursorLocked && focused_;
    if (want == cursorLockAsked_)
        return;
    cursorLockAsked_ = want;
    if (SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE) != 0)
        Log::Info(std::string("Mouse capture unavailable: ") + SDL_GetError());
    SDL_ShowCursor(want ? SDL_DISABLE : SDL_ENABLE);
    input_.SetRelativeMouse(want && SDL_GetRelativeMouseMode() == SDL_TRUE);
    // Captured, the pointer sits under the reticle; given back in the window, the cursor comes up there too.
    Vector2 centre = input_.CentrePixel();
    world_.input.WarpPointer(centre);
    if (!want && focused_) {
        int ww = 0, wh = 0;
        window_->WindowSize(ww, wh);
        SDL_WarpMouseInWindow(window_->handle(), ww / 2, wh / 2);
    }
}

void WindowedApp::RunFrame(double realDelta) {
    ApplyDisplayRequest(false);
    ApplyCursorLock();
    HandleEvents();
    // The world always advances in game frames of one length: under fast forward more of them run per
    // displayed frame, never a longer one. A frame is due once half its real share is owed, so a clock that
    // jitters around the display rate still runs one frame per picture; the rest is carried as debt.
    const double length = options_.gameFrameLength;
    if (world_.catchingUp) {
        // Re-simulated frames are not shown; a slice per picture keeps the window answering meanwhile.
        drawThisFrame_ = false;
        for (int i = 0; i < kCatchUpFramesPerPicture && world_.catchingUp; ++i)
            world_.StepGameFrame(length);
        drawThisFrame_ = true;
        owed_ = 0.0;
        return;
    }
    owed_ += realDelta;
    double share = world_.GameFrameRealShare(length);
    int due = 0;
    for (double owed = owed_; owed >= share * 0.5 && due < kMaxGameFramesPerPicture; owed -= share)
        ++due;
    if (due == 0)
        return;
    for (int i = 0; i < due; ++i) {
        drawThisFrame_ = i == due - 1;
        owed_ -= world_.GameFrameRealShare(length);
        world_.StepGameFrame(length);
    }
    drawThisFrame_ = true;
    // A machine too slow for the speed plays slower rather than piling up frames it can never catch up.
    owed_ = std::min(owed_, world_.GameFrameRealShare(length) * kMaxGameFramesPerPicture);
    int w = 0, h = 0;
    window_->DrawableSize(w, h);
    renderer_->Present(w, h);
    window_->Swap();
    ++framesRun_;
}

#ifdef __EMSCRIPTEN__
// The browser owns the loop: each animation frame runs one frame of ours. The page never returns from
// Run, so the world and the app stay alive for as long as it is open.
ErrorOr<void> WindowedApp::Run() {
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto* app = static_cast<WindowedApp*>(self);
            const double now = emscripten_get_now() / 1000.0;
            const double delta = app->lastFrameTime_ > 0.0 ? now - app->lastFrameTime_ : 1.0 / 60.0;
            app->lastFrameTime_ = now;
            app->RunFrame(delta);
            WebPage::FrameDone(emscripten_get_now() / 1000.0 - now, delta);
        },
        this, 0, true);
    return {};
}
#else
ErrorOr<void> WindowedApp::Run() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!quit_ && !Application::IsQuitRequested() && (options_.frames < 0 || framesRun_ < options_.frames)) {
        Uint64 now = SDL_GetPerformanceCounter();
        double elapsed = static_cast<double>(now - last) / frequency;
        last = now;
        RunFrame(options_.fixedFrameLength > 0.0 ? options_.fixedFrameLength : elapsed);
        if (options_.fixedFrameLength > 0.0 || frameRateCap_ <= 0)
            continue;
        // Sleep off what is left of this frame's share; the next frame's clock reading includes the sleep.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        double left = 1.0 / frameRateCap_ - spent;
        if (left > 0.001)
            SDL_Delay(static_cast<Uint32>(left * 1000.0));
    }
    if (!options_.screenshotPath.empty())
        VH_TRY(WritePng(renderer_->Capture(), options_.screenshotPath));
    return {};
}
#endif

} // namespace vh
