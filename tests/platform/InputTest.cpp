// Raw events become per-frame input state: edges, touch phases, the first touch as button 0, axes.
#include "platform/Input.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Queued events take effect only at the next BeginFrame. The second BeginFrame has nothing queued,
// so the Down edge clears while the held state stays until a release is queued and taken in.
TEST(InputTest, ButtonEdgesLastOneFrame) {
    Input in;
    in.QueueMouseButton(0, true);
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    in.QueueMouseButton(0, false);
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_FALSE(in.GetMouseButton(0));
}

// A release queued behind a press of the same key waits for the following BeginFrame. If both were
// applied at once the key would end the frame up, and code polling once per frame would miss the
// tap.
TEST(InputTest, PressAndReleaseInOneFrameAreSeenOnTwoFrames) {
    Input in;
    in.QueueKey(KeyCode::Escape, true);
    in.QueueKey(KeyCode::Escape, false);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Escape));
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Escape));
    in.BeginFrame();
    EXPECT_FALSE(in.GetKey(KeyCode::Escape));
}

TEST(InputTest, TwoFingerTouchPhases) {
    Input in;
    in.QueueTouch(3, TouchPhase::Began, {100, 100});
    in.QueueTouch(7, TouchPhase::Began, {300, 200});
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    // Touches are listed here in the order they began, and the finger id is carried along
    // separately from the index.
    EXPECT_EQ(in.GetTouch(0).fingerId, 3);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
    EXPECT_TRUE(in.GetMouseButtonDown(0)) << "the first touch is button 0";
    EXPECT_TRUE(in.mousePosition() == Vector3(100, 100, 0));

    // Finger 3 queues nothing for this frame, so it must turn Stationary by itself. Finger 7 goes
    // from (300, 200) to (310, 190), a delta of (10, -10).
    in.QueueTouch(7, TouchPhase::Moved, {310, 190});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_TRUE(in.GetTouch(1).deltaPosition == Vector2(10, -10));

    // Ended and canceled touches stay in the list for the frame that reports them, so their last
    // phase can be read.
    in.QueueTouch(3, TouchPhase::Ended, {100, 100});
    in.QueueTouch(7, TouchPhase::Canceled, {310, 190});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Canceled);
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0) << "ended touches are gone the frame after";
}

TEST(InputTest, TapWithinOneFrameStillBeginsThenEnds) {
    Input in;
    in.QueueTouch(0, TouchPhase::Began, {5, 5});
    // The end is held back one frame like a key release, so the touch is listed on both frames,
    // first as Began and then as Ended.
    in.QueueTouch(0, TouchPhase::Ended, {5, 5});
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
}

TEST(InputTest, AxesFromKeysPointerAndWheel) {
    Input in;
    in.QueueKey(KeyCode::D, true);
    in.QueueKey(KeyCode::UpArrow, true);
    in.QueueMouseMove({10, 10});
    in.BeginFrame();
    // The earlier frame took in (10, 10) as the starting point, so this move is (20, -10) pixels.
    // At a tenth of a unit per pixel the axes read 2.0 and -1.0; the scroll of 2 is scaled by a
    // tenth as well.
    in.QueueMouseMove({30, 0});
    in.QueueScroll(2);
    in.BeginFrame();
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_EQ(in.GetAxisRaw("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse ScrollWheel"), 0.2f);
    // An axis name that is not known reads as zero instead of failing.
    EXPECT_EQ(in.GetAxisRaw("Unknown"), 0.0f);
    // D is still held from the first frame, so A brings the sum to 1 - 1 = 0.
    in.QueueKey(KeyCode::A, true);
    in.BeginFrame();
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0.0f) << "both directions cancel";
    EXPECT_EQ(KeyCodeFromName("LeftArrow"), KeyCode::LeftArrow);
    EXPECT_EQ(KeyCodeFromName("Nope"), KeyCode::None);
}

TEST(InputTest, PointerAxesFollowRelativeMotionAndADraggingFinger) {
    Input in;
    // The two motions add up to (30, -10), which the tenth scale turns into 3.0 and -1.0.
    in.QueueMouseMotion({20, -10});
    in.QueueMouseMotion({10, 0});
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse X"), 3.0f) << "captured motion adds up within the frame";
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse Y"), -1.0f);
    EXPECT_TRUE(in.mousePosition() == Vector3(0, 0, 0)) << "a captured mouse stays where it was";

    // One finger holds a button still while another drags: the drag aims.
    in.QueueTouch(0, TouchPhase::Began, {1100, 100});
    in.QueueTouch(1, TouchPhase::Began, {400, 300});
    in.BeginFrame();
    // The drag covers (50, -20) pixels, giving 5.0 and -2.0. Finger 0 is listed first but is
    // still, so it must not hide this motion.
    in.QueueTouch(1, TouchPhase::Moved, {450, 280});
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse X"), 5.0f);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse Y"), -2.0f);
    // Finger 0 moves 10 pixels and finger 1 moves 50. The expected 1.0 shows that the motions are
    // not summed to 6.0 and that the larger one does not win.
    in.QueueTouch(0, TouchPhase::Moved, {1110, 100});
    in.QueueTouch(1, TouchPhase::Moved, {500, 280});
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse X"), 1.0f) << "the first finger leads when both move";
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Mouse X"), 0.0f) << "still fingers give no motion";
}

} // namespace
} // namespace vh
