// The application's own life: a quit asked for by the game (an exit button) ends the frame loop after the
// current frame, in the window and in the headless runner alike; and whether the game is in front of the
// player (the window has focus) or behind other windows.
#pragma once

#include "platform/Event.h"

#include <string_view>

namespace vh {

enum class AppState { Foreground, Background };

class Application {
public:
    static void Quit() { quitRequested_ = true; }
    static bool IsQuitRequested() { return quitRequested_; }
    // A new run (tests, the runner) starts without a pending quit.
    static void ClearQuit() { quitRequested_ = false; }

    static AppState State() { return state_; }
    // Raises stateChanged when the state is a new one.
    static void SetState(AppState state) {
        if (state == state_)
            return;
        state_ = state;
        stateChanged.Raise(state);
    }
    static std::string_view StateName(AppState state) {
        return state == AppState::Foreground ? "Foreground" : "Background";
    }
    static inline Event<AppState> stateChanged;

private:
    static inline bool quitRequested_ = false;
    static inline AppState state_ = AppState::Foreground;
};

} // namespace vh
