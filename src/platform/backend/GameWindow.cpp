#include "platform/backend/GameWindow.h"

#include "platform/Log.h"
#include "platform/backend/GlApi.h"

#include <SDL2/SDL.h>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vh {

namespace {

bool PrivateDirectory(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// Display and sound libraries complain on stderr when there is no session runtime folder (a login over
// ssh, a bare X server). Give them a private one of our own instead of an error line the player can't act on.
void EnsureRuntimeDirectory() {
    const char* current = std::getenv("XDG_RUNTIME_DIR");
    if (current && *current && PrivateDirectory(current))
        return;
    std::string dir = "/tmp/vornhald-runtime-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return;
    // Someone else's folder, or one others can write, is never adopted.
    if (PrivateDirectory(dir))
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

} // namespace

ErrorOr<std::unique_ptr<GameWindow>> GameWindow::Open(const WindowOptions& options) {
    EnsureRuntimeDirectory();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return MakeError(std::string("no display: ") + SDL_GetError());
    // Without a display SDL falls back to drivers that draw nowhere; a hidden window may use them (pictures
    // still come out), a window meant to be seen may not.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!options.hidden && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return MakeError("no display: only the '" + driver + "' video driver is available");
    }
    std::unique_ptr<GameWindow> w(new GameWindow());
#ifdef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The scene draws into its own target with depth; the window only receives the finished picture.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen && !options.hidden)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (!w->window_) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return MakeError("cannot open a window: " + why);
    }
    w->fullscreen_ = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_)
        return MakeError(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    if (int version = GlContextVersion(); version < kGlMinimumVersion)
        return MakeError("OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                         " is too old; " + std::to_string(kGlMinimumVersion / 10) + "." +
                         std::to_string(kGlMinimumVersion % 10) + " is needed");
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        Log::Info(std::string("No vsync: ") + SDL_GetError());
    // Once a window has opened, the display connection and its GL driver stay loaded until the process ends:
    // reopening them per window is slow, and a driver unloaded early leaves its last allocations nameless
    // for the leak checker.
    static const bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    (void)held;
    return w;
}

GameWindow::~GameWindow() {
    if (context_)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

void GameWindow::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Fullscreen could not be switched: ") + SDL_GetError());
        fullscreen_ = !fullscreen_;
    }
}

void GameWindow::SetSize(int width, int height) {
    // A fullscreen window keeps covering the desktop; the size is what it returns to.
    SDL_SetWindowSize(window_, width, height);
}

void GameWindow::WindowSize(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

void GameWindow::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GameWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

} // namespace vh
