// Device screen settings the game changes (kept on, size); the backend applies them to the window.
#pragma once

namespace vh {

struct Screen {
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;
    // Seconds of inactivity before the device dims; kNeverSleep keeps the screen on.
    static inline int sleepTimeout = kSystemSetting;
};

} // namespace vh
