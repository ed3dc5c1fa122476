// The application's own life: a quit asked for by the game (an exit button) ends the frame loop after the
// current frame, in the window and in the headless runner alike.
#pragma once

namespace vh {

class Application {
public:
    static void Quit() { quitRequested_ = true; }
    static bool IsQuitRequested() { return quitRequested_; }
    // A new run (tests, the runner) starts without a pending quit.
    static void ClearQuit() { quitRequested_ = false; }

private:
    static inline bool quitRequested_ = false;
};

} // namespace vh
