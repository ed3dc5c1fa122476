// Turns queued raw events into per-frame input state: edges for buttons and keys, touch phases that settle
// to Stationary, and ended touches that disappear the frame after they end.
#include "platform/Input.h"

#include <algorithm>
#include <string>

namespace vh {

namespace {

// Indexed by the numeric value of KeyCode, so entries must stay in the enum's order: "A" sits at 1
// because KeyCode::A is 1.
constexpr std::string_view kKeyNames[] = {"None",
                                          "A",
                                          "B",
                                          "C",
                                          "D",
                                          "E",
                                          "F",
                                          "G",
                                          "H",
                                          "I",
                                          "J",
                                          "K",
                                          "L",
                                          "M",
                                          "N",
                                          "O",
                                          "P",
                                          "Q",
                                          "R",
                                          "S",
                                          "T",
                                          "U",
                                          "V",
                                          "W",
                                          "X",
                                          "Y",
                                          "Z",
                                          "Alpha0",
                                          "Alpha1",
                                          "Alpha2",
                                          "Alpha3",
                                          "Alpha4",
                                          "Alpha5",
                                          "Alpha6",
                                          "Alpha7",
                                          "Alpha8",
                                          "Alpha9",
                                          "Space",
                                          "Return",
                                          "Escape",
                                          "Backspace",
                                          "Tab",
                                          "Delete",
                                          "LeftShift",
                                          "RightShift",
                                          "LeftControl",
                                          "RightControl",
                                          "LeftAlt",
                                          "RightAlt",
                                          "UpArrow",
                                          "DownArrow",
                                          "LeftArrow",
                                          "RightArrow",
                                          "PageUp",
                                          "PageDown",
                                          "Home",
                                          "End",
                                          "Plus",
                                          "Minus",
                                          "F1",
                                          "F2",
                                          "F3",
                                          "F4",
                                          "F5",
                                          "F6",
                                          "F7",
                                          "F8",
                                          "F9",
                                          "F10",
                                          "F11",
                                          "F12"};
// Catches a key added to one list but not the other. It compares counts alone, so two swapped
// names would still compile.
static_assert(std::size(kKeyNames) == static_cast<size_t>(KeyCode::Count));

// Pointer axes report pixels scaled the way tuning values expect (a tenth of a pixel per unit).
constexpr float kPointerAxisScale = 0.1f;
// Applied to the wheel notches summed over a frame: three notches read as 0.3 on "Mouse
// ScrollWheel".
constexpr float kScrollAxisScale = 0.1f;

} // namespace

// Linear, case-sensitive search. An unknown name and the literal "None" both give KeyCode::None,
// so a caller can't tell them apart from the result; that is why the scan may start at 1.
KeyCode KeyCodeFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kKeyNames); ++i) {
        if (kKeyNames[i] == name)
            return static_cast<KeyCode>(i);
    }
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    size_t i = static_cast<size_t>(key);
    // A value outside the table, KeyCode::Count included, reads as "None" instead of indexing past
    // the end.
    return i < std::size(kKeyNames) ? kKeyNames[i] : kKeyNames[0];
}

namespace {

// In InputAction order, because both lookups below convert between index and enum value by a plain
// cast.
constexpr std::string_view kActionNames[] = {"MoveLeft",    "MoveRight", "MoveUp",     "MoveDown",  "Fire1",
                                             "Fire2",       "Fire3",     "Jump",       "Cancel",    "Submit",
                                             "FastForward", "Reload",    "PrevWeapon", "NextWeapon"};
static_assert(std::size(kActionNames) == static_cast<size_t>(InputAction::Count));

} // namespace

// There is no "none" action, so Count stands for an unknown name. Check for it before using the
// result with KeyBindings, whose Of and Set index their array without a bounds check.
InputAction InputActionFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kActionNames); ++i) {
        if (kActionNames[i] == name)
            return static_cast<InputAction>(i);
    }
    return InputAction::Count;
}

// Gives an empty view for Count or a value beyond it.
std::string_view InputActionName(InputAction action) {
    size_t i = static_cast<size_t>(action);
    return i < std::size(kActionNames) ? kActionNames[i] : std::string_view{};
}

// Rows follow InputAction order, since Of looks a row up by the action's numeric value.
// KeyCode::None marks a free slot, which ActionHeld and ActionDown skip. A new action needs its
// row at the matching place: a row left out at the end compiles and leaves that action with two
// free slots.
std::array<std::array<KeyCode, KeyBindings::kSlots>, static_cast<size_t>(InputAction::Count)> KeyBindings::Defaults() {
    using K = KeyCode;
    return {{{K::A, K::LeftArrow},
             {K::D, K::RightArrow},
             {K::W, K::UpArrow},
             {K::S, K::DownArrow},
             {K::LeftControl, K::None},
             {K::LeftAlt, K::None},
             {K::LeftShift, K::None},
             {K::Space, K::None},
             {K::Escape, K::None},
             {K::Return, K::None},
             {K::F, K::None},
             {K::R, K::None},
             {K::Q, K::None},
             {K::E, K::None}}};
}

bool Input::GetMouseButton(int button) const {
    // The button arrays hold three entries, so other numbers answer false before indexing.
    if (button < 0 || button > 2)
        return false;
    return buttons_[button] || (button == 0 && firstTouchDown_);
}

bool Input::GetMouseButtonDown(int button) const {
    if (button < 0 || button > 2)
        return false;
    // Mouse and touch are merged for each frame before the two frames are compared. If the left
    // button is already held when a finger lands, button 0 was down before and is down now, so no
    // second press is reported.
    bool now = buttons_[button] || (button == 0 && firstTouchDown_);
    bool before = previousButtons_[button] || (button == 0 && previousFirstTouchDown_);
    return now && !before;
}

bool Input::GetMouseButtonUp(int button) const {
    if (button < 0 || button > 2)
        return false;
    // The same merge as for a press: button 0 counts as released once both the mouse button and
    // the first touch are up.
    bool now = buttons_[button] || (button == 0 && firstTouchDown_);
    bool before = previousButtons_[button] || (button == 0 && previousFirstTouchDown_);
    return !now && before;
}

bool Input::anyKeyDown() const {
    // Index 0 is KeyCode::None, which BeginFrame never sets.
    for (size_t i = 1; i < keys_.size(); ++i) {
        if (keys_[i] && !previousKeys_[i])
            return true;
    }
    // Goes through GetMouseButtonDown so that a new first touch counts as a press too.
    for (int b = 0; b < 3; ++b) {
        if (GetMouseButtonDown(b))
            return true;
    }
    return false;
}

float Input::GetAxisRaw(std::string_view axis) const {
    // Opposite directions held together cancel to 0, and holding both keys bound to one direction
    // still gives 1, not 2.
    auto pair = [&](InputAction negative, InputAction positive) {
        float v = 0.0f;
        if (ActionHeld(positive))
            v += 1.0f;
        if (ActionHeld(negative))
            v -= 1.0f;
        return v;
    };
    if (axis == "Horizontal")
        return pair(InputAction::MoveLeft, InputAction::MoveRight);
    if (axis == "Vertical")
        return pair(InputAction::MoveDown, InputAction::MoveUp);
    if (axis == "Mouse X")
        return mouseDelta_.x * kPointerAxisScale;
    if (axis == "Mouse Y")
        return mouseDelta_.y * kPointerAxisScale;
    if (axis == "Mouse ScrollWheel")
        return scroll_ * kScrollAxisScale;
    // An unknown axis name reads as a centred axis and raises no error.
    return 0.0f;
}

// The mouse half of the Fire buttons is fixed; the key half follows the bindings. Actions not
// named here, such as Reload, are reached through GetAction, and their names return false.
bool Input::GetButton(std::string_view button) const {
    if (button == "Fire1")
        return GetMouseButton(0) || ActionHeld(InputAction::Fire1);
    if (button == "Fire2")
        return GetMouseButton(1) || ActionHeld(InputAction::Fire2);
    if (button == "Fire3")
        return GetMouseButton(2) || ActionHeld(InputAction::Fire3);
    if (button == "Jump")
        return ActionHeld(InputAction::Jump);
    if (button == "Cancel")
        return ActionHeld(InputAction::Cancel);
    if (button == "Submit")
        return ActionHeld(InputAction::Submit);
    return false;
}

// Mouse and key edges are tested separately, so pressing the bound key while the mouse button is
// already held still reports a press.
bool Input::GetButtonDown(std::string_view button) const {
    if (button == "Fire1")
        return GetMouseButtonDown(0) || ActionDown(InputAction::Fire1);
    if (button == "Fire2")
        return GetMouseButtonDown(1) || ActionDown(InputAction::Fire2);
    if (button == "Fire3")
        return GetMouseButtonDown(2) || ActionDown(InputAction::Fire3);
    if (button == "Jump")
        return ActionDown(InputAction::Jump);
    if (button == "Cancel")
        return ActionDown(InputAction::Cancel);
    if (button == "Submit")
        return ActionDown(InputAction::Submit);
    return false;
}

bool Input::ActionHeld(InputAction action) const {
    for (KeyCode key : bindings.Of(action)) {
        if (key != KeyCode::None && GetKey(key))
            return true;
    }
    return false;
}

// Each bound key has its own edge: with A held, pressing LeftArrow reports MoveLeft as pressed
// again, unlike button 0, which merges its sources first.
bool Input::ActionDown(InputAction action) const {
    for (KeyCode key : bindings.Of(action)) {
        if (key != KeyCode::None && GetKeyDown(key))
            return true;
    }
    return false;
}

// The Queue methods just append; queries keep answering for the current frame until BeginFrame
// applies the list.
void Input::QueueMouseMove(Vector2 position) {
    queue_.push_back({EventType::MouseMove, 0, false, position, {}});
}
// The delta travels in the event's position field, and the event type tells BeginFrame to add it
// rather than treat it as a place.
void Input::QueueMouseMotion(Vector2 delta) {
    queue_.push_back({EventType::MouseMotion, 0, false, delta, {}});
}
void Input::QueueMouseButton(int button, bool down) {
    queue_.push_back({EventType::MouseButton, button, down, {}, {}});
}
void Input::QueueScroll(float notches) {
    queue_.push_back({EventType::Scroll, 0, false, {0.0f, notches}, {}});
}
// The key is stored as a plain int and range-checked when BeginFrame applies it.
void Input::QueueKey(KeyCode key, bool down) {
    queue_.push_back({EventType::Key, static_cast<int>(key), down, {}, {}});
}
void Input::QueueTouch(int fingerId, TouchPhase phase, Vector2 position) {
    queue_.push_back({EventType::Touch, fingerId, false, position, phase});
}

// The pointer refers into touches_, so it must not be kept across a push_back or erase on that
// list.
Touch* Input::FindTouch(int fingerId) {
    for (Touch& t : touches_) {
        if (t.fingerId == fingerId)
            return &t;
    }
    return nullptr;
}

void Input::BeginFrame() {
    ++stateSerial_;
    // The previous states must be copied before events are applied; copied afterwards, both frames
    // would match and no press or release would show.
    previousButtons_ = buttons_;
    previousKeys_ = keys_;
    previousFirstTouchDown_ = firstTouchDown_;
    mouseDelta_ = {};
    scroll_ = 0.0f;

    // A finger lifted last frame is gone now; the rest hold still until an event says otherwise.
    std::erase_if(touches_,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Must follow the erase above: resetting phases first would overwrite Ended and Canceled, and
    // lifted fingers would stay in the list.
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    // Runs before the merge below; after it, held-back events would be handed over a second time.
    if (onFrameEvents)
        onFrameEvents(queue_);
    // The lists are kept between frames, so a frame with events takes no heap once they have grown.
    std::vector<QueuedEvent>& events = events_;
    // Cleared before the swap because deferred_ receives this vector's contents and must start the
    // frame empty.
    events.clear();
    events.swap(deferred_);
    // Held-back events come first, being older than those in queue_, so the original order
    // survives the delay.
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();

    // A button pressed and released within one frame, or a touch that begins and ends in one frame, would
    // be invisible; the later half waits for the next frame.
    std::array<bool, 3> buttonChanged{};
    // Marks keys whose state flipped this frame; a further event for a marked key has to wait.
    std::array<bool, static_cast<size_t>(KeyCode::Count)> keyChanged{};
    std::vector<int>& touchChanged = touchChanged_;
    touchChanged.clear();
    bool deferRest = false;
    for (const QueuedEvent& e : events) {
        // Once one event is held back, those after it are held too, even for other devices.
        // Otherwise a later move could overtake a delayed click and shift where it lands.
        if (deferRest) {
            deferred_.push_back(e);
            continue;
        }
        switch (e.type) {
        case EventType::MouseMove:
            // Measured from the current position before that is overwritten, so several moves add
            // up: from x 10 to 15 and then 12 gives 5 - 3 = 2.
            mouseDelta_ += e.position - mousePosition_;
            mousePosition_ = e.position;
            break;
        case EventType::MouseMotion:
            mouseDelta_ += e.position;
            break;
        case EventType::Scroll:
            scroll_ += e.position.y;
            break;
        case EventType::MouseButton:
            if (e.code < 0 || e.code > 2)
                break;
            // Press and release of button 0 in one batch: the press sets the state and the mark,
            // then the release stops here and opens the next frame's list, so the button reads as
            // held for one frame.
            if (buttonChanged[e.code]) {
                deferRest = true;
                deferred_.push_back(e);
                break;
            }
            if (buttons_[e.code] != e.down) {
                buttons_[e.code] = e.down;
                buttonChanged[e.code] = true;
            }
            break;
        case EventType::Key: {
            size_t k = static_cast<size_t>(e.code);
            // Drops KeyCode::None and out-of-range codes. A negative code becomes a huge size_t
            // and fails the upper bound.
            if (k == 0 || k >= keys_.size())
                break;
            if (keyChanged[k]) {
                deferRest = true;
                deferred_.push_back(e);
                break;
            }
            // A repeated down event for a key already held from an earlier frame changes nothing
            // and sets no mark, so it creates no new press and delays no other event.
            if (keys_[k] != e.down) {
                keys_[k] = e.down;
                keyChanged[k] = true;
            }
            break;
        }
        case EventType::Touch: {
            Touch* t = FindTouch(e.code);
            bool changed = std::find(touchChanged.begin(), touchChanged.end(), e.code) != touchChanged.end();
            bool ending = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
            // Moves are still applied to a finger that has changed. With Began, Moved and Ended in
            // one batch, this frame shows Began with the move's delta, the next shows Ended, and
            // the one after drops the touch.
            if (changed && (ending || e.phase == TouchPhase::Began)) {
                deferRest = true;
                deferred_.push_back(e);
                break;
            }
            if (e.phase == TouchPhase::Began) {
                // A second Began for a finger still being tracked is ignored, which keeps one
                // entry per finger id.
                if (t)
                    break;
                // New touches go to the back, so the front of the list is the longest-tracked
                // finger, the one that acts as the pointer and button 0.
                touches_.push_back({e.code, e.position, {}, TouchPhase::Began});
                touchChanged.push_back(e.code);
            } else if (t) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                // A finger that landed this frame keeps Began even if it has moved, so readers
                // don't miss the start; the move shows in deltaPosition.
                if (t->phase != TouchPhase::Began || ending)
                    t->phase = e.phase == TouchPhase::Stationary ? t->phase : e.phase;
                // Marks the finger so that a Began reusing its id waits until the ended entry has
                // been erased.
                if (ending)
                    touchChanged.push_back(e.code);
            }
            break;
        }
        }
    }

    // Recomputed from the touch list each frame, after the old value was saved for the edge tests.
    firstTouchDown_ = false;
    if (!touches_.empty()) {
        const Touch& first = touches_.front();
        firstTouchDown_ = first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled;
        // The pointer jumps to the finger without adding the jump to mouseDelta_; touch motion
        // comes from the deltas below. A finger lifted this frame is still listed, so the pointer
        // rests where it left the screen.
        mousePosition_ = first.position;
        // A finger dragging feeds the pointer axes even while another finger holds a button still.
        for (const Touch& t : touches_) {
            // Stops at the first finger that moved, so two fingers dragging together don't double
            // the pointer motion.
            if (t.deltaPosition.x != 0.0f || t.deltaPosition.y != 0.0f) {
                mouseDelta_ += t.deltaPosition;
                break;
            }
        }
    }
}

} // namespace vh
