#pragma once

#include "platform/backend/WindowedApp.h"

#include <cstdlib>

namespace vh::test {

// Rendering tests need an X display (Xvfb in CI); without one they skip.
inline bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// A hidden, silent window of a fixed size, so pictures do not depend on the desktop or the sound card.
inline AppOptions HiddenWindowOptions(int width, int height) {
    AppOptions options;
    options.window.width = width;
    options.window.height = height;
    options.window.hidden = true;
    options.window.vsync = false;
    options.audio = false;
    return options;
}

} // namespace vh::test
