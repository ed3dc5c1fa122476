/*
 * Turns SDL events into queued engine input and tells the caller which window action, if any, an
 * event asks for. Positions are scaled from window points to drawable pixels with y growing
 * upwards, so SetWindowMetrics has to follow each change of size. Translate also remembers which
 * keys, buttons and fingers are down. ReleaseAll uses that record to let go of them when focus is
 * lost, since their release events may never arrive.
 */
#include "platform/backend/SdlInput.h"

#include <algorithm>
#include <cmath>

namespace vh {

KeyCode KeyCodeFromSdl(SDL_Keycode key) {
    // Letters, digits and function keys are mapped by offset, which needs both enums to list them
    // in the same unbroken order: SDLK_d becomes KeyCode::A + 3.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    // Several SDL keys may share one engine key, such as the main and keypad Enter.
    switch (key) {
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape; // Android's back button
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_PAGEUP:
        return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
        return KeyCode::PageDown;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        return KeyCode::Plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        return KeyCode::Minus;
    default:
        // Translate queues nothing for None, so unmapped keys are dropped.
        return KeyCode::None;
    }
}

void SdlInput::SetWindowMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    // At least 1 each, because the window sizes are divisors in the scaling and may be given as 0.
    windowWidth_ = std::max(windowWidth, 1);
    windowHeight_ = std::max(windowHeight, 1);
    drawableWidth_ = std::max(drawableWidth, 1);
    drawableHeight_ = std::max(drawableHeight, 1);
}

Vector2 SdlInput::PointToPixels(float x, float y) const {
    // On a high-density screen the drawable is larger than the window. With an 800x600 window and
    // a 1600x1200 drawable, the point (100, 0) becomes pixel (200, 1199).
    float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
    float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    // SDL counts rows from the top; the engine from the bottom.
    return {x * sx, static_cast<float>(drawableHeight_) - 1.0f - y * sy};
}

Vector2 SdlInput::CentrePixel() const {
    // Rounded down to a whole pixel: a width of 1281 gives 640.
    return {std::floor(static_cast<float>(drawableWidth_) * 0.5f),
            std::floor(static_cast<float>(drawableHeight_) * 0.5f)};
}

Vector2 SdlInput::NormalisedToPixels(float x, float y) const {
    // Finger positions are fractions of the window, so only the drawable size matters: y = 0.25 at
    // a height of 1000 gives 750.
    return {x * static_cast<float>(drawableWidth_), (1.0f - y) * static_cast<float>(drawableHeight_)};
}

int SdlInput::FingerIdFor(SDL_FingerID id) {
    // A finger keeps its id from touching down until Translate or ReleaseAll forgets it.
    if (auto it = fingers_.find(id); it != fingers_.end())
        return it->second;
    // The smallest id no finger holds, as a phone hands them out.
    int next = 0;
    // With ids 0 and 2 held, the search stops at 1.
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == next; }))
        ++next;
    fingers_[id] = next;
    return next;
}

WindowAction SdlInput::Translate(const SDL_Event& e, Input& input) {
    switch (e.type) {
    case SDL_QUIT:
        return WindowAction::Quit;
    case SDL_MOUSEMOTION:
        // Touches come separately as finger events; SDL's mouse copies of them would count twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return WindowAction::None;
        // In relative mode the motion itself is passed on, scaled like a position but without the
        // offset that flips a row.
        if (relativeMouse_) {
            float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
            float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
            // SDL counts rows downwards; the engine's y grows upwards.
            input.QueueMouseMotion({static_cast<float>(e.motion.xrel) * sx, -static_cast<float>(e.motion.yrel) * sy});
            return WindowAction::None;
        }
        input.QueueMouseMove(PointToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        return WindowAction::None;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return WindowAction::None;
        // Engine buttons are 0 left, 1 right and 2 middle, which are also the indexes into
        // heldButtons_.
        int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                     : e.button.button == SDL_BUTTON_RIGHT  ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                            : -1;
        // Extra buttons are ignored here, before -1 could be used as an index.
        if (button < 0)
            return WindowAction::None;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // The move is queued ahead of the button so that the click happens at its own position. In
        // relative mode that is the centre pixel, whatever position the event carries.
        input.QueueMouseMove(relativeMouse_
                                 ? CentrePixel()
                                 : PointToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        input.QueueMouseButton(button, down);
        heldButtons_[button] = down;
        return WindowAction::None;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID)
            return WindowAction::None;
        float notches = static_cast<float>(e.wheel.y);
        // A flipped wheel reports the opposite sign, so -1 becomes 1 and the direction stays the
        // same for the engine.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // A purely horizontal scroll has y = 0 and queues nothing.
        if (notches != 0.0f)
            input.QueueScroll(notches);
        return WindowAction::None;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        // Repeats of a held key are dropped, so one press queues a single key-down.
        if (down && e.key.repeat)
            return WindowAction::None;
        KeyCode key = KeyCodeFromSdl(e.key.keysym.sym);
        if (key != KeyCode::None) {
            input.QueueKey(key, down);
            heldKeys_[key] = down;
        }
        // F11 has also been queued as an ordinary key above; the action comes on top of that.
        if (down && e.key.keysym.sym == SDLK_F11)
            return WindowAction::ToggleFullscreen;
        return WindowAction::None;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const SDL_TouchFingerEvent& f = e.tfinger;
        // Looked up before FingerIdFor, which would add an unknown finger and make it seem known.
        bool known = fingers_.contains(f.fingerId);
        if (e.type != SDL_FINGERDOWN && !known)
            return WindowAction::None; // a finger that went down before we were listening
        int id = FingerIdFor(f.fingerId);
        Vector2 p = NormalisedToPixels(f.x, f.y);
        TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
        input.QueueTouch(id, phase, p);
        if (phase == TouchPhase::Ended) {
            // Erased only after the end is queued; from then on the id is free for the next
            // finger.
            fingers_.erase(f.fingerId);
            fingerPositions_.erase(f.fingerId);
        } else {
            // Kept so that ReleaseAll can cancel the touch where it was last seen.
            fingerPositions_[f.fingerId] = p;
        }
        return WindowAction::None;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The releases are queued before the caller learns of the lost focus.
            ReleaseAll(input);
            return WindowAction::FocusLost;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return WindowAction::FocusGained;
        // SDL can send both events for a single resize, so the caller may see Resized twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            return WindowAction::Resized;
        default:
            return WindowAction::None;
        }
    default:
        return WindowAction::None;
    }
}

// Queues a release for everything still held, then clears the record, so a second call in a row
// queues nothing.
void SdlInput::ReleaseAll(Input& input) {
    for (auto& [key, held] : heldKeys_) {
        if (held)
            input.QueueKey(key, false);
        // The entry is a reference, so this clears the flag in the map itself.
        held = false;
    }
    for (int b = 0; b < 3; ++b) {
        if (heldButtons_[b])
            input.QueueMouseButton(b, false);
        heldButtons_[b] = false;
    }
    // Touches are cancelled, not ended, so they can be told apart from a finger that was really
    // lifted. Translate stores a position for each finger it keeps, so the lookup finds one.
    for (const auto& [sdlId, id] : fingers_)
        input.QueueTouch(id, TouchPhase::Canceled, fingerPositions_[sdlId]);
    // Fingers still on the screen are now unknown, and Translate ignores their later moves and
    // lifts until they touch down again.
    fingers_.clear();
    fingerPositions_.clear();
}

} // namespace vh
