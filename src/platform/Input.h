// The input state of one frame: touches, mouse, wheel, keys and named axes. The device backend or a
// headless script queues raw events; BeginFrame (step 1 of the frame) turns them into this frame's state.
#pragma once

#include "platform/Vector2.h"
#include "platform/Vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vh {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// A raw event as the backend or a script queued it.
struct InputEvent {
    enum class Type { MouseMove, MouseMotion, MouseButton, Scroll, Key, Touch };
    Type type;
    // Button, key code or finger id.
    int code;
    bool down;
    // Pointer position, motion delta or (in y) wheel notches.
    Vector2 position;
    TouchPhase phase;
};

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// clang-format off
enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    PageUp, PageDown, Home, End, Plus, Minus,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// clang-format on

// Key names as scripts and settings spell them ("Escape", "A", "Alpha1", "LeftArrow").
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

// The rebindable actions behind the named axes and buttons; each holds two keys so a player can keep the
// arrows and add letters (or the reverse).
enum class InputAction {
    MoveLeft,
    MoveRight,
    MoveUp,
    MoveDown,
    Fire1,
    Fire2,
    Fire3,
    Jump,
    Cancel,
    Submit,
    // The level's own keys: the game speed, and the first-person weapon's reload and weapon switch.
    FastForward,
    Reload,
    PrevWeapon,
    NextWeapon,
    Count
};

// Action names as settings files spell them ("MoveLeft", "Cancel").
InputAction InputActionFromName(std::string_view name);
std::string_view InputActionName(InputAction action);

struct KeyBindings {
    static constexpr size_t kSlots = 2;
    std::array<std::array<KeyCode, kSlots>, static_cast<size_t>(InputAction::Count)> keys = Defaults();

    static std::array<std::array<KeyCode, kSlots>, static_cast<size_t>(InputAction::Count)> Defaults();
    const std::array<KeyCode, kSlots>& Of(InputAction action) const { return keys[static_cast<size_t>(action)]; }
    void Set(InputAction action, size_t slot, KeyCode key) { keys[static_cast<size_t>(action)][slot] = key; }
    bool operator==(const KeyBindings&) const = default;
};

// The densities a screen (and a replay of one) may report.
inline constexpr float kMinPixelsPerPoint = 0.25f;
inline constexpr float kMaxPixelsPerPoint = 16.0f;

class Input {
public:
    // Which frame's state this is: it changes at every BeginFrame. Work started by a tap can wait for the next
    // state with it, whichever step of the frame it started in.
    uint64_t stateSerial() const { return stateSerial_; }
    // Queries, valid for the whole frame.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_[index]; }
    const std::vector<Touch>& touches() const { return touches_; }
    // The mouse, or the first touch while a finger is down.
    Vector3 mousePosition() const { return {mousePosition_.x, mousePosition_.y, 0.0f}; }
    Vector2 mouseScrollDelta() const { return {0.0f, scroll_}; }
    // 0 left, 1 right, 2 middle; the first touch also reports as button 0.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    bool GetKey(KeyCode key) const { return keys_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return keys_[Index(key)] && !previousKeys_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return !keys_[Index(key)] && previousKeys_[Index(key)]; }
    bool anyKeyDown() const;
    // "Horizontal", "Vertical" (keys), "Mouse X", "Mouse Y" (pointer motion), "Mouse ScrollWheel".
    float GetAxisRaw(std::string_view axis) const;
    float GetAxis(std::string_view axis) const { return GetAxisRaw(axis); }
    // "Fire1" (left button or Ctrl), "Fire2", "Jump" (Space), "Cancel" (Escape), "Submit" (Return).
    bool GetButton(std::string_view button) const;
    bool GetButtonDown(std::string_view button) const;
    // Either key bound to the action held, or pressed this frame.
    bool GetAction(InputAction action) const { return ActionHeld(action); }
    bool GetActionDown(InputAction action) const { return ActionDown(action); }

    int screenWidth = 1280;
    int screenHeight = 720;
    // Screen pixels per point of the window (the drawable size over the window size): above 1 on a high-density
    // screen, such as a phone's browser drawing at its device pixel ratio. The interface keeps its size in points.
    float pixelsPerPoint = 1.0f;
    bool touchSupported = false;
    // Read by the named axes and buttons; the settings replace them.
    KeyBindings bindings;
    // Set while the game wants the cursor hidden and the mouse captured (first-person view): the backend
    // applies it while the window has focus, and pointer motion then arrives as relative deltas.
    bool cursorLocked = false;

    // Feeding, from the backend or a script; applied in order at the next BeginFrame.
    void QueueMouseMove(Vector2 position);
    void QueueMouseButton(int button, bool down);
    void QueueScroll(float notches);
    void QueueKey(KeyCode key, bool down);
    void QueueTouch(int fingerId, TouchPhase phase, Vector2 position);
    // Pointer motion that did not change the absolute position (relative mouse in first-person view).
    void QueueMouseMotion(Vector2 delta);

    void BeginFrame();
    // Puts the pointer somewhere without any motion (a replay starts where its recording did).
    void WarpPointer(Vector2 position) { mousePosition_ = position; }

    // Called at each BeginFrame with the events queued since the last one (not those a frame held back), so
    // a recording of them fed to another Input before the same frames gives the same states.
    std::function<void(const std::vector<InputEvent>&)> onFrameEvents;

private:
    uint64_t stateSerial_ = 0;
    static size_t Index(KeyCode key) { return static_cast<size_t>(key); }
    bool ActionHeld(InputAction action) const;
    bool ActionDown(InputAction action) const;
    Touch* FindTouch(int fingerId);

    using EventType = InputEvent::Type;
    using QueuedEvent = InputEvent;

    std::vector<QueuedEvent> queue_;
    std::vector<QueuedEvent> deferred_;
    // BeginFrame's working lists: this frame's events and the fingers that changed.
    std::vector<QueuedEvent> events_;
    std::vector<int> touchChanged_;
    std::vector<Touch> touches_;
    Vector2 mousePosition_;
    Vector2 mouseDelta_;
    float scroll_ = 0.0f;
    std::array<bool, 3> buttons_{};
    std::array<bool, 3> previousButtons_{};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keys_{};
    std::array<bool, static_cast<size_t>(KeyCode::Count)> previousKeys_{};
    bool firstTouchDown_ = false;
    bool previousFirstTouchDown_ = false;
};

} // namespace vh
