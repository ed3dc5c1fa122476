// The game's window: SDL2 with an OpenGL 3.3 core context, resizable, high-DPI aware, vsync, with a
// fullscreen toggle. Hidden windows draw the same (the renderer draws offscreen).
#pragma once

#include "platform/ErrorOr.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace vh {

struct WindowOptions {
    std::string title = "Vornhald";
    int width = 1280;
    int height = 720;
    bool hidden = false;
    bool vsync = true;
    // Opens on the whole desktop; a hidden window never does.
    bool fullscreen = false;
};

class GameWindow {
public:
    // Fails with a message when there is no display or no OpenGL 3.3.
    static ErrorOr<std::unique_ptr<GameWindow>> Open(const WindowOptions& options);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    void ToggleFullscreen();
    // The size of the window when it is not fullscreen, in window units.
    void SetSize(int width, int height);
    bool fullscreen() const { return fullscreen_; }
    void WindowSize(int& width, int& height) const;
    // In pixels; larger than the window size on high-DPI screens.
    void DrawableSize(int& width, int& height) const;
    void Swap();
    SDL_Window* handle() const { return window_; }

private:
    GameWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
};

} // namespace vh
