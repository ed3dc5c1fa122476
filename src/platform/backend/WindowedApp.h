// The windowed game loop: SDL events into the input queue, world frames of a fixed game length (several per
// displayed frame under fast forward) with the
// drawing in the frame's draw step, the picture presented, audio paused while the window is in the
// background. Also renders a fixed number of frames and saves the last one as a PNG.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/backend/GameWindow.h"
#include "platform/backend/GlRenderer.h"
#include "platform/backend/SdlInput.h"
#include "platform/render/UiDrawList.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vh {

class World;

struct AppOptions {
    WindowOptions window;
    // Game time one world frame covers; the world runs whole frames of it at every speed.
    double gameFrameLength = 1.0 / 60.0;
    // Stop after this many frames; negative runs until the window is closed.
    int frames = -1;
    // Above 0, every frame counts exactly this much real time (reproducible pictures); otherwise the clock.
    double fixedFrameLength = 0.0;
    // Written after the last frame when set.
    std::string screenshotPath;
    bool audio = true;
    // Frames per second at most when the clock drives the frame; 0 takes the display's refresh rate. Vsync
    // already paces most drivers, but not all of them do, and an unpaced loop keeps cores busy on a still
    // picture.
    int maxFrameRate = 0;
    // Until a scene takes Esc for itself (its pause panel), Esc closes the window.
    bool escapeQuits = true;
    // The player's settings file F11 saves the fullscreen choice to; empty saves nothing.
    std::filesystem::path settingsFile;
};

class WindowedApp {
public:
    // Opens the window and the renderer for the world, which must outlive the app; the error says why
    // (no display, no OpenGL 3.3).
    static ErrorOr<std::unique_ptr<WindowedApp>> Open(World& world, const AppOptions& options);
    ~WindowedApp();
    WindowedApp(const WindowedApp&) = delete;
    WindowedApp& operator=(const WindowedApp&) = delete;

    // Runs until the window closes or the frame count is reached; fails only if the screenshot cannot be
    // written.
    ErrorOr<void> Run();
    // Runs one frame: events, the world's frame (which draws), present.
    void RunFrame(double realDelta);
    bool quitRequested() const { return quit_; }
    // A scene with its own pause panel takes the escape key for itself.
    void SetEscapeQuits(bool quits) { options_.escapeQuits = quits; }
    int framesRun() const { return framesRun_; }
    // The pace the clock-driven loop keeps, in frames per second.
    int frameRateCap() const { return frameRateCap_; }

    // A draw list to show instead of the UI toolkit's (tests, tools); null goes back to the toolkit's.
    void SetUiDrawList(const UiDrawList* list) { uiOverride_ = list; }

    GlRenderer& renderer() { return *renderer_; }
    GameWindow& window() { return *window_; }
    SdlInput& input() { return input_; }

    // Draws the world into the renderer in the frame's draw step.
    class DrawSystem;

private:
    WindowedApp(World& world, AppOptions options) : world_(world), options_(std::move(options)) {}
    void HandleEvents();
    void ApplyCursorLock();
    void UpdateMetrics();
    // Brings the window and the renderer in step with the world's display request when it changed.
    void ApplyDisplayRequest(bool force);
    // F11: the fullscreen setting the settings panel writes, requested and saved.
    void ToggleFullscreenSetting();

    World& world_;
    AppOptions options_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
    SdlInput input_;
    const UiDrawList* uiOverride_ = nullptr;
    DrawSystem* draw_ = nullptr;
    bool quit_ = false;
    // The window size of the last request applied: the window is set to a request's size only when the
    // resolution setting moved, so a size the player dragged the window to survives other display changes.
    int appliedWidth_ = 0;
    int appliedHeight_ = 0;
    // Real time the world is behind the clock, in game frames' real shares (negative: ahead).
    double owed_ = 0.0;
    bool drawThisFrame_ = true;
    // Ten times speed plus a little catching up.
    static constexpr int kMaxGameFramesPerPicture = 12;
    static constexpr int kCatchUpFramesPerPicture = 3000;
    bool focused_ = true;
    // The mouse capture last asked of the window.
    bool cursorLockAsked_ = false;
    int framesRun_ = 0;
    // The display request revision last applied; -1 before any (a world without a request keeps the options).
    int displayRevision_ = -1;
    int frameRateCap_ = 60;
    // The browser's clock at the last frame, in seconds (0 before the first).
    double lastFrameTime_ = 0.0;
};

} // namespace vh
