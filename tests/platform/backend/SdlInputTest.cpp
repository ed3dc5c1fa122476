// SDL events into the input state, from synthetic events: no window needed.
#include "platform/backend/SdlInput.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Coordinates are as SDL gives them, in window points from the top left. The default `which`
// stands for an ordinary mouse, as opposed to SDL_TOUCH_MOUSEID.
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

SDL_Event MouseButton(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// `y` counts notches, and the direction says whether the system has already reversed their sign.
SDL_Event Wheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = direction;
    return e;
}

// Only the keycode is filled in, not the scancode, so the mapping under test has to go by keycode.
SDL_Event Key(SDL_Keycode sym, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, unlike the
// mouse's points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Events go through `Send` into the input state, and what they did is read after `Frame`. Presses
// and releases are reported for one frame, so the number of `Frame` calls between a send and a
// check matters.
class SdlInputTest : public ::testing::Test {
protected:
    // Points and pixels are the same size here; a test that needs another ratio sets the metrics
    // again.
    void SetUp() override { mapper.SetWindowMetrics(1280, 720, 1280, 720); }
    WindowAction Send(const SDL_Event& e) { return mapper.Translate(e, input); }
    void Frame() { input.BeginFrame(); }
    SdlInput mapper;
    Input input;
};

TEST_F(SdlInputTest, MousePositionIsInPixelsFromTheBottomLeft) {
    // The bottom row of pixels is 0, so y is height - 1 - y: 720 - 1 - 50 = 669. In the last case
    // the point is first doubled to (200, 100), which gives 720 - 1 - 100 = 619.
    const struct {
        int windowW, windowH, drawableW, drawableH, x, y;
        Vector2 expected;
    } cases[] = {
        {1280, 720, 1280, 720, 100, 50, {100, 669}},
        {1280, 720, 1280, 720, 0, 719, {0, 0}},
        // High-DPI: points are half as many as pixels.
        {640, 360, 1280, 720, 100, 50, {200, 619}},
    };
    for (const auto& c : cases) {
        mapper.SetWindowMetrics(c.windowW, c.windowH, c.drawableW, c.drawableH);
        Send(MouseMotion(c.x, c.y));
        Frame();
        EXPECT_EQ(input.mousePosition().x, c.expected.x);
        EXPECT_EQ(input.mousePosition().y, c.expected.y);
    }
}

TEST_F(SdlInputTest, ButtonsMapLeftRightMiddleAndIgnoreTouchCopies) {
    Send(MouseButton(SDL_BUTTON_LEFT, true, 10, 710));
    // SDL numbers the right button 3 and the middle one 2, while the input state has right as 1
    // and middle as 2, so the numbers cannot be passed straight through.
    Send(MouseButton(SDL_BUTTON_RIGHT, true, 10, 710));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_FALSE(input.GetMouseButton(2));
    // No motion was sent: the press itself carries the position, 720 - 1 - 710 = 9.
    EXPECT_EQ(input.mousePosition().y, 9.0f);
    Send(MouseButton(SDL_BUTTON_LEFT, false, 10, 710));
    Send(MouseButton(SDL_BUTTON_MIDDLE, true, 10, 710));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    // Still held from the first frame, since only the left button was released.
    EXPECT_TRUE(input.GetMouseButton(1));
    EXPECT_TRUE(input.GetMouseButtonDown(2));

    // SDL's mouse copies of touches would press button 0 twice over; they are dropped.
    Send(MouseButton(SDL_BUTTON_LEFT, true, 300, 300, SDL_TOUCH_MOUSEID));
    Send(MouseMotion(500, 500, SDL_TOUCH_MOUSEID));
    Frame();
    EXPECT_FALSE(input.GetMouseButton(0));
    // Still the 10 from the last real mouse event; neither 300 nor 500 got through.
    EXPECT_EQ(input.mousePosition().x, 10.0f);
}

TEST_F(SdlInputTest, ACapturedMouseClicksUnderTheReticleAndMovesOnlyByDeltas) {
    mapper.SetRelativeMouse(true);
    SDL_Event motion = MouseMotion(1200, 40);
    motion.motion.xrel = 7;
    motion.motion.yrel = -3;
    Send(motion);
    // SDL reports a hidden pointer where it last was; a press there would land on whatever button is under it.
    Send(MouseButton(SDL_BUTTON_LEFT, true, 1200, 40));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    // While captured, the pointer is pinned to the middle of the 1280 by 720 window, whatever
    // position the events carry.
    EXPECT_EQ(input.mousePosition().x, 640.0f);
    EXPECT_EQ(input.mousePosition().y, 360.0f);
    EXPECT_GT(input.GetAxisRaw("Mouse X"), 0.0f) << "the motion still aims";

    mapper.SetRelativeMouse(false);
    // A release is enough to bring the pointer back, as button events carry a position too.
    Send(MouseButton(SDL_BUTTON_LEFT, false, 1200, 40));
    Frame();
    EXPECT_EQ(input.mousePosition().x, 1200.0f) << "free again, the pointer is where SDL says";
}

TEST_F(SdlInputTest, WheelNotchesAndFlippedDirection) {
    const struct {
        int y;
        Uint32 direction;
        float expected;
    } cases[] = {{1, SDL_MOUSEWHEEL_NORMAL, 1}, {-2, SDL_MOUSEWHEEL_NORMAL, -2}, {1, SDL_MOUSEWHEEL_FLIPPED, -1}};
    for (const auto& c : cases) {
        Send(Wheel(c.y, c.direction));
        Frame();
        EXPECT_EQ(input.mouseScrollDelta().y, c.expected);
        // The axis reads a tenth per notch, as the camera zoom expects.
        EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse ScrollWheel"), c.expected * 0.1f);
        // The scroll is a change and not a state: a frame without a wheel event reads 0 again.
        Frame();
        EXPECT_EQ(input.mouseScrollDelta().y, 0.0f);
    }
}

TEST_F(SdlInputTest, KeysMapToKeyCodes) {
    const struct {
        SDL_Keycode sym;
        KeyCode key;
    } cases[] = {
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F12, KeyCode::F12},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_AC_BACK, KeyCode::Escape},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_LSHIFT, KeyCode::LeftShift},
        {SDLK_KP_PLUS, KeyCode::Plus},
        {SDLK_MINUS, KeyCode::Minus},
        {SDLK_CAPSLOCK, KeyCode::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCodeFromSdl(c.sym), c.key) << SDL_GetKeyName(c.sym);

    Send(Key(SDLK_w, true));
    Frame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
    // The held key also drives the axis, all the way to 1.
    EXPECT_EQ(input.GetAxisRaw("Vertical"), 1.0f);
    // Auto-repeat is not a new press.
    Send(Key(SDLK_w, true, true));
    Frame();
    EXPECT_TRUE(input.GetKey(KeyCode::W));
    EXPECT_FALSE(input.GetKeyDown(KeyCode::W));
    Send(Key(SDLK_w, false));
    Frame();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
}

TEST_F(SdlInputTest, WindowActions) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Window matters are handed back as the return value for the caller to act on.
    EXPECT_EQ(Send(quit), WindowAction::Quit);
    EXPECT_EQ(Send(Key(SDLK_F11, true)), WindowAction::ToggleFullscreen);
    // Without this a held F11 would keep switching between window and full screen.
    EXPECT_EQ(Send(Key(SDLK_F11, true, true)), WindowAction::None);
    EXPECT_EQ(Send(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)), WindowAction::Resized);
    EXPECT_EQ(Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)), WindowAction::FocusGained);
    EXPECT_EQ(Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), WindowAction::FocusLost);
}

TEST_F(SdlInputTest, TwoFingerTouchWithPhasesAndReusedIds) {
    // Large ids, to show that SDL's own numbers are not passed on: the fingers come out as 0 and
    // 1.
    const SDL_FingerID a = 9001, b = 9002;
    Send(Finger(SDL_FINGERDOWN, a, 0.25f, 0.5f));
    Send(Finger(SDL_FINGERDOWN, b, 0.75f, 0.5f));
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    // 0.25 * 1280 = 320, and y is flipped as a fraction, (1 - 0.5) * 720 = 360, without the
    // one-pixel step that the mouse has.
    EXPECT_EQ(input.GetTouch(0).position.x, 320.0f);
    EXPECT_EQ(input.GetTouch(0).position.y, 360.0f);
    // The first touch is also mouse button 0.
    EXPECT_TRUE(input.GetMouseButtonDown(0));

    // One finger moves (a pinch starting), the other holds still.
    Send(Finger(SDL_FINGERMOTION, b, 0.875f, 0.25f));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(1).position.x, 1120.0f);
    EXPECT_EQ(input.GetTouch(1).position.y, 540.0f);
    // The finger was at 0.75 * 1280 = 960 and is now at 1120.
    EXPECT_EQ(input.GetTouch(1).deltaPosition.x, 160.0f);

    Send(Finger(SDL_FINGERUP, a, 0.25f, 0.5f));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    // The mapper forgets the finger at once, while the input state still shows its touch as Ended
    // for this frame.
    EXPECT_EQ(mapper.activeTouches(), 1);
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);

    // A new finger takes the smallest free id again.
    const SDL_FingerID c = 9003;
    Send(Finger(SDL_FINGERDOWN, c, 0.5f, 0.5f));
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    // The index in the list and the finger id are different things: the new finger is second in
    // the list but has taken the id 0 that the first one gave up.
    EXPECT_EQ(input.GetTouch(1).fingerId, 0);

    // Motion of a finger never seen going down is ignored.
    Send(Finger(SDL_FINGERMOTION, 4242, 0.1f, 0.1f));
    Frame();
    EXPECT_EQ(input.touchCount(), 2);
}

TEST_F(SdlInputTest, FocusLossReleasesKeysButtonsAndCancelsTouches) {
    Send(Key(SDLK_LEFT, true));
    Send(MouseButton(SDL_BUTTON_RIGHT, true, 5, 5));
    Send(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    Frame();
    ASSERT_TRUE(input.GetKey(KeyCode::LeftArrow));
    ASSERT_EQ(input.touchCount(), 1);
    // The system sends no releases to a window that has lost focus, so without this the arrow key
    // would stay held until it was pressed and released again.
    EXPECT_EQ(Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), WindowAction::FocusLost);
    Frame();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::LeftArrow));
    EXPECT_TRUE(input.GetMouseButtonUp(1));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    // The mapper has dropped the finger as well, which is why its late lift finds nothing to end.
    EXPECT_EQ(mapper.activeTouches(), 0);
    // The finger's later lift is no news.
    Send(Finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

} // namespace
} // namespace vh
