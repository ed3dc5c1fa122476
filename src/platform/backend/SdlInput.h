// Turns SDL events into the engine's input queue: mouse (origin bottom-left, in drawable pixels), wheel,
// keys and touches with small reusable finger ids. Works on synthetic events, without a window.
#pragma once

#include "platform/Input.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <map>

namespace vh {

// What the window loop must do after an event, beyond the input it queued.
enum class WindowAction { None, Quit, ToggleFullscreen, FocusLost, FocusGained, Resized };

KeyCode KeyCodeFromSdl(SDL_Keycode key);

class SdlInput {
public:
    // Window size in points and drawable size in pixels; they differ on high-DPI screens.
    void SetWindowMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    WindowAction Translate(const SDL_Event& event, Input& input);

    // Releases everything held (keys, buttons) and cancels touches, so nothing sticks while the window is
    // in the background.
    void ReleaseAll(Input& input);

    int activeTouches() const { return static_cast<int>(fingers_.size()); }

    // While the mouse is captured its motion counts as relative deltas and the pointer stays on the screen's
    // centre, under the reticle: SDL's own idea of a hidden pointer's place would press unseen buttons.
    void SetRelativeMouse(bool relative) { relativeMouse_ = relative; }
    bool relativeMouse() const { return relativeMouse_; }
    Vector2 CentrePixel() const;

private:
    Vector2 PointToPixels(float x, float y) const;
    Vector2 NormalisedToPixels(float x, float y) const;
    int FingerIdFor(SDL_FingerID id);

    int windowWidth_ = 1280, windowHeight_ = 720;
    int drawableWidth_ = 1280, drawableHeight_ = 720;
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_FingerID, Vector2> fingerPositions_;
    std::map<KeyCode, bool> heldKeys_;
    bool heldButtons_[3] = {};
    bool relativeMouse_ = false;
};

} // namespace vh
