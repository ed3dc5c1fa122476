// Pointer events: hit order, canvas groups, enter/exit, clicks, touches and the over-UI query.
#include "UiTestScene.h"
#include "platform/ui/Slider.h"

namespace vh::test {
namespace {

using Log = std::vector<std::string>;

// Cover comes later than Below and lies over it, so (410, 310) is inside both buttons and the
// group decides which one gets the click. The first two cases differ in alpha alone and expect the
// same hit: blocksRaycasts, not visibility, lets the pointer through.
TEST(UIEventSystem, ClickGoesThroughAnInvisibleNonBlockingGroupToTheButtonBelow) {
    struct Case {
        const char* name;
        float alpha;
        bool blocksRaycasts;
        const char* expectedHit;
    };
    const Case cases[] = {
        {"hiddenNonBlocking", 0.0f, false, "Below"},
        {"visibleNonBlocking", 1.0f, false, "Below"},
        // An invisible group that still blocks keeps the pointer, as a faded-out panel that is not parked.
        {"hiddenBlocking", 0.0f, true, "Cover"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiScene ui;
        Button* below = ui.MakeButton("Below", {400, 300}, {200, 100});
        int clicks = 0;
        EventToken token = below->onClick.Subscribe([&] { ++clicks; });
        // Anchors from corner to corner with no extra size stretch the panel over the canvas. It
        // has no graphic of its own, so only Cover inside it can take the pointer.
        RectTransform* panel = ui.Element("Panel", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        auto* group = panel->sceneObject().AddComponent<CanvasGroup>();
        group->alpha = c.alpha;
        group->blocksRaycasts = c.blocksRaycasts;
        ui.MakeButton("Cover", {400, 300}, {300, 300}, &panel->transform());

        ui.Click({410, 310});
        ASSERT_NE(ui.events->GetHitObject(), nullptr);
        EXPECT_EQ(ui.events->GetHitObject()->name, c.expectedHit);
        EXPECT_EQ(clicks, std::string(c.expectedHit) == "Below" ? 1 : 0);
    }
}

// An 80 x 40 button centred on (100, 100) spans x 60 to 140 and y 80 to 120, so (139, 119) is just
// inside its corner and (141, 100) is one unit past its edge.
TEST(UIEventSystem, OverUiOnlyAboveARaycastTarget) {
    UiScene ui;
    ui.MakeButton("Button", {100, 100}, {80, 40});
    const struct {
        Vector2 mouse;
        bool over;
    } cases[] = {{{100, 100}, true}, {{139, 119}, true}, {{141, 100}, false}, {{600, 400}, false}};
    for (const auto& c : cases) {
        ui.MoveMouse(c.mouse);
        EXPECT_EQ(ui.events->IsPointerOverUI(-1), c.over) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(ui.events->IsPointerOverUI(), c.over);
    }
    // No touch is down, so touch pointer 0 is over nothing.
    EXPECT_FALSE(ui.events->IsPointerOverUI(0));
}

TEST(UIEventSystem, ImagesThatAreNotRaycastTargetsLetThePointerThrough) {
    UiScene ui;
    ui.MakeButton("Button", {100, 100}, {80, 40});
    // The decoration is a later sibling and covers the whole button, so it would be the hit if it
    // were a raycast target.
    RectTransform* deco = ui.Element("Decoration", nullptr, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {200, 200}});
    deco->sceneObject().AddComponent<Image>()->raycastTarget = false;
    ui.MoveMouse({100, 100});
    EXPECT_EQ(ui.events->GetHitObject()->name, "Button");
}

TEST(UIEventSystem, MovingAcrossTwoButtonsGivesEnterExitPairs) {
    UiScene ui;
    ui.MakeButton("A", {100, 100}, {100, 100});
    ui.MakeButton("B", {200, 100}, {100, 100});
    // A spans x 50 to 150 and B 150 to 250. The step from 100 to 120 stays inside A and must add
    // nothing to the log; the step to 200 leaves A before it enters B.
    for (Vector2 p : {Vector2{20, 20}, Vector2{100, 100}, Vector2{120, 100}, Vector2{200, 100}, Vector2{400, 400}})
        ui.MoveMouse(p);
    EXPECT_EQ(ui.log, (Log{"A.enter", "A.exit", "B.enter", "B.exit"}));
}

TEST(UIEventSystem, ChildGraphicsReportToTheNearestElementWithHandlers) {
    UiScene ui;
    Button* button = ui.MakeButton("Button", {300, 300}, {200, 80});
    RectTransform* label = ui.Element("Text", &button->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    label->sceneObject().AddComponent<Text>()->text = "Buy";
    ui.Click({300, 300});
    // The label fills the button and is the topmost hit, but it has no handlers, so the events
    // climb to its parent, the button. GetHitObject still names the label itself.
    EXPECT_EQ(ui.events->GetHitObject()->name, "Text");
    EXPECT_EQ(ui.log, (Log{"Button.enter", "Button.down", "Button.up", "Button.click"}));
}

TEST(UIEventSystem, ReleaseElsewhereSendsUpButNoClick) {
    UiScene ui;
    Button* a = ui.MakeButton("A", {100, 100}, {100, 100});
    ui.MakeButton("B", {300, 100}, {100, 100});
    int clicks = 0;
    EventToken token = a->onClick.Subscribe([&] { ++clicks; });
    ui.MoveMouse({100, 100});
    ui.PressMouse(true);
    ui.MoveMouse({300, 100});
    ui.PressMouse(false);
    EXPECT_EQ(clicks, 0);
    // The release goes to A, which took the press, although the pointer is over B by then. B gets
    // no up, and A gets no click because the pointer is no longer on it.
    EXPECT_EQ(ui.log, (Log{"A.enter", "A.down", "A.exit", "B.enter", "A.up"}));
}

// A touch pointer goes by its finger id, here 3. Unlike the mouse, which goes on hovering after a
// click, a lifted finger ends with an exit.
TEST(UIEventSystem, TouchTapIsEnterDownUpClickExitAndTracksItsFinger) {
    UiScene ui;
    ui.MakeButton("A", {100, 100}, {100, 100});
    ui.world.input.QueueTouch(3, TouchPhase::Began, {100, 100});
    ui.world.RunFrames(1);
    EXPECT_TRUE(ui.events->IsPointerOverUI(3));
    EXPECT_FALSE(ui.events->IsPointerOverUI(-1));
    ui.world.input.QueueTouch(3, TouchPhase::Ended, {100, 100});
    ui.world.RunFrames(2);
    EXPECT_EQ(ui.log, (Log{"A.enter", "A.down", "A.up", "A.click", "A.exit"}));
    EXPECT_FALSE(ui.events->IsPointerOverUI(3));
    // The mouse position rests where the finger left, but the mouse pointer does not hover there, so the
    // next tap on the scene is not taken for a tap on the interface.
    EXPECT_FALSE(ui.events->IsPointerOverUI(-1));
    ui.world.input.QueueTouch(0, TouchPhase::Began, {600, 500});
    ui.world.RunFrames(1);
    EXPECT_FALSE(ui.events->IsPointerOverUI(0));
    EXPECT_FALSE(ui.events->IsPointerOverUI(-1));
}

// Each MoveMouse runs one frame, so the probe records one answer for each move. If the pointer
// were handled after Update, the answers would lag by a frame: false, false, true.
TEST(UIEventSystem, UpdateSeesThePointerStateOfItsOwnFrame) {
    class Probe : public Component {
    public:
        std::vector<bool> seen;
        void Update() override { seen.push_back(UIEventSystem::Get(world()).IsPointerOverUI(-1)); }
    };
    UiScene ui;
    ui.MakeButton("A", {100, 100}, {100, 100});
    auto* probe = ui.world.CreateObject("Probe")->AddComponent<Probe>();
    ui.MoveMouse({500, 500});
    ui.MoveMouse({100, 100});
    ui.MoveMouse({500, 500});
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true, false}));
}

TEST(UIEventSystem, ButtonStatesTintTheTargetGraphic) {
    UiScene ui;
    Button* b = ui.MakeButton("A", {100, 100}, {100, 100});
    // MakeButton never sets targetGraphic; the button finds the image on its own object.
    Graphic* g = b->targetGraphic.Get();
    ASSERT_NE(g, nullptr);
    ui.MoveMouse({500, 500});
    EXPECT_EQ(b->currentState(), Selectable::SelectionState::Normal);
    ui.MoveMouse({100, 100});
    EXPECT_EQ(b->currentState(), Selectable::SelectionState::Highlighted);
    EXPECT_EQ(g->tint(), b->colors.highlightedColor);
    ui.PressMouse(true);
    EXPECT_EQ(b->currentState(), Selectable::SelectionState::Pressed);
    EXPECT_EQ(g->tint(), b->colors.pressedColor);
    ui.PressMouse(false);
    // The group sits on the canvas, an ancestor of the button, so switching it off disables the
    // button although the pointer still rests on it.
    auto* group = ui.canvasObject->AddComponent<CanvasGroup>();
    group->interactable = false;
    ui.world.RunFrames(1);
    EXPECT_EQ(b->currentState(), Selectable::SelectionState::Disabled);
    EXPECT_EQ(g->tint(), b->colors.disabledColor);
    // The authored colour is never overwritten by the tint.
    EXPECT_EQ(g->color, Color::white());
}

TEST(UIEventSystem, NonInteractableButtonDoesNotClickButStillReportsPointerEvents) {
    UiScene ui;
    Button* b = ui.MakeButton("A", {100, 100}, {100, 100});
    int clicks = 0;
    EventToken token = b->onClick.Subscribe([&] { ++clicks; });
    b->interactable = false;
    ui.Click({100, 100});
    // Two channels differ here: interactable silences the button's onClick, while the
    // PointerEvents recorder on the same object still sees the click.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ui.log, (Log{"A.enter", "A.down", "A.up", "A.click"}));
    b->interactable = true;
    ui.PressMouse(true);
    ui.PressMouse(false);
    EXPECT_EQ(clicks, 1);
}

TEST(UIEventSystem, DeactivatedElementsAreNotHit) {
    UiScene ui;
    Button* b = ui.MakeButton("A", {100, 100}, {100, 100});
    ui.MoveMouse({100, 100});
    EXPECT_TRUE(ui.events->IsPointerOverUI());
    b->sceneObject().SetActive(false);
    // The pointer stays within the old rectangle, so it is the deactivation that ends the hit. No
    // exit is sent to the deactivated button.
    ui.MoveMouse({101, 100});
    EXPECT_FALSE(ui.events->IsPointerOverUI());
    EXPECT_EQ(ui.log, (Log{"A.enter"}));
}

// The slider's track runs from x 100 to 300, so a pointer at x stands for the value (x - 100) /
// 200 * 10. The fill rectangle follows the value through its right anchor, and changes collects
// the values reported by onValueChanged.
class SliderDrag : public ::testing::Test {
protected:
    // A 200 x 20 slider at the bottom-left with a fill area and a fill rectangle, values 0 to 10.
    void SetUp() override {
        RectTransform* root = ui.Element("Slider", nullptr, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 20}});
        root->sceneObject().AddComponent<Image>();
        slider = root->sceneObject().AddComponent<Slider>();
        RectTransform* area = ui.Element("Fill Area", &root->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
        RectTransform* fill = ui.Element("Fill", &area->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
        fill->sceneObject().AddComponent<Image>();
        slider->fillRect = fill;
        slider->minValue = 0;
        slider->maxValue = 10;
        token = slider->onValueChanged.Subscribe([this](float v) { changes.push_back(v); });
    }

    UiScene ui;
    Slider* slider = nullptr;
    std::vector<float> changes;
    EventToken token;
};

TEST_F(SliderDrag, DraggedPastItsEndReportsTheMaximum) {
    ui.MoveMouse({150, 110});
    ui.PressMouse(true);
    EXPECT_NEAR(slider->value, 2.5f, 1e-4f);
    ui.MoveMouse({250, 110});
    // Past the right end the drag still belongs to the slider; x 400 would be 15 and is cut to 10.
    ui.MoveMouse({400, 110});
    ui.PressMouse(false);
    EXPECT_EQ(slider->value, 10.0f);
    EXPECT_EQ(changes.back(), 10.0f);
    EXPECT_EQ(slider->fillRect->anchorMax.x, 1.0f);
    ExpectRect(slider->fillRect->GetWorldRect(), 100, 100, 200, 20);
}

TEST_F(SliderDrag, WholeNumbersRoundAndOnlyChangesAreReported) {
    slider->wholeNumbers = true;
    ui.MoveMouse({100 + 200 * 0.37f, 110});
    ui.PressMouse(true);
    EXPECT_EQ(slider->value, 4.0f);
    ui.MoveMouse({100 + 200 * 0.38f, 110}); // still 4: no event
    ui.MoveMouse({100 + 200 * 0.25f, 110}); // 2.5 rounds to the even 2
    ui.PressMouse(false);
    EXPECT_EQ(changes, (std::vector<float>{4.0f, 2.0f}));
    // A value of 2 out of 10 fills a fifth of the 200 units: 40.
    ExpectRect(slider->fillRect->GetWorldRect(), 100, 100, 40, 20);
}

TEST_F(SliderDrag, ValueIsClampedAndANonInteractableSliderIgnoresThePointer) {
    // SetValue clamps at once, while a write to the field bypasses the clamp until a frame has
    // run.
    slider->SetValue(-3);
    EXPECT_EQ(slider->value, 0.0f);
    slider->SetValue(25);
    EXPECT_EQ(slider->value, 10.0f);
    slider->value = 42; // a direct write is put in range by the next pass
    ui.world.RunFrames(1);
    EXPECT_EQ(slider->value, 10.0f);
    slider->interactable = false;
    ui.MoveMouse({120, 110});
    ui.PressMouse(true);
    EXPECT_EQ(slider->value, 10.0f);
}

} // namespace
} // namespace vh::test
