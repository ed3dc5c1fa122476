// Cloning UI elements: parent, offset, scale, name and the copied widgets.
#include "platform/ui/UiClone.h"

#include "UiTestScene.h"
#include "platform/Log.h"
#include "platform/ui/Slider.h"

namespace vh::test {
namespace {

// Copies a UI element and looks at where the copy lands and what it carries over. SetUp builds a
// list with one text element in it and runs a frame before the tests copy anything. The source has
// the scale 1.25, which sets it apart from the scale 1 that a copy must get.
class UiCloneTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = ui.Element("MessageList", nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400}});
        source = ui.Element("TextMessage", &list->transform(), {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 50}, {120, 30}});
        source->transform().SetLocalScale({1.25f, 1.25f, 1.25f});
        auto* text = source->sceneObject().AddComponent<Text>();
        text->text = "Insufficient Resource";
        text->fontSize = 20;
        ui.world.RunFrames(1);
    }

    UiScene ui;
    RectTransform* list = nullptr;
    RectTransform* source = nullptr;
};

TEST_F(UiCloneTest, KeepsTheParentTakesTheOffsetScaleOneAndTheRunningNumberName) {
    std::vector<SceneObject*> clones;
    for (int i = 1; i < 4; ++i)
        clones.push_back(CloneUIObject(source->sceneObject(), "TextMessage" + std::to_string(i + 1), {0, -40, 0}));
    ui.world.RunFrames(1);
    for (size_t i = 0; i < clones.size(); ++i) {
        SceneObject* c = clones[i];
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->name, "TextMessage" + std::to_string(i + 2));
        EXPECT_EQ(c->transform().parent(), &list->transform());
        // The offset counts from the source for each copy, not from the copy before, so the three
        // land on the same spot.
        EXPECT_EQ(c->transform().localPosition(), source->transform().localPosition() + Vector3(0, -40, 0));
        EXPECT_EQ(c->transform().localScale(), Vector3::one());
        auto* text = c->GetComponent<Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "Insufficient Resource");
        EXPECT_EQ(text->fontSize, 20);
        // The offset is kept by the rectangle, not undone by the next UI pass.
        auto* r = c->GetComponent<RectTransform>();
        EXPECT_EQ(r->anchoredPosition, Vector2(100, 10));
        // The centre pivot puts the left edge at 100 - 60 = 40 and the bottom at 10 - 15 = -5; the
        // size stays 120 x 30 because the source's scale is not taken over.
        ExpectRect(r->GetWorldRect(), 40, -5, 120, 30);
    }
    EXPECT_EQ(list->transform().childCount(), 4);
}

TEST_F(UiCloneTest, EmptyNameKeepsTheSourceName) {
    SceneObject* c = CloneUIObject(source->sceneObject());
    EXPECT_EQ(c->name, "TextMessage");
    EXPECT_EQ(c->transform().localPosition(), source->transform().localPosition());
}

TEST_F(UiCloneTest, ReferencesInsideTheCopyPointToTheCopy) {
    RectTransform* root = ui.Element("Bar", nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 20}});
    root->sceneObject().AddComponent<Image>()->sprite = "UISprite";
    auto* slider = root->sceneObject().AddComponent<Slider>();
    RectTransform* fill = ui.Element("Fill", &root->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}});
    slider->fillRect = fill;
    slider->value = 0.5f;
    root->sceneObject().SetActive(false);

    // The source is inactive here, and the copy must come up inactive too until it is switched on.
    SceneObject* copy = CloneUIObject(root->sceneObject(), "Bar");
    EXPECT_FALSE(copy->activeSelf());
    copy->SetActive(true);
    auto* copied = copy->GetComponent<Slider>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->value, 0.5f);
    // A reference left on the source would make the copied slider resize the original's fill.
    EXPECT_EQ(copied->fillRect.Get(), copy->transform().Find("Fill")->sceneObject().GetComponent<RectTransform>());
    EXPECT_EQ(copied->targetGraphic.Get(), copy->GetComponent<Image>());
    EXPECT_EQ(copy->GetComponent<Image>()->sprite, "UISprite");
}

TEST_F(UiCloneTest, InstalledClonerIsUsedAndUnknownComponentsWarnOnce) {
    // The copier has no way to copy this local type; two copies must still log only one warning.
    class Custom : public Component {};
    source->sceneObject().AddComponent<Custom>();
    LogCapture log;
    CloneUIObject(source->sceneObject(), "A");
    CloneUIObject(source->sceneObject(), "B");
    int warnings = 0;
    for (const LogRecord& r : log.records)
        warnings += r.level == LogLevel::Warning && r.message.find("cannot be copied") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);

    int calls = 0;
    // An installed cloner only makes the object; CloneUIObject then gives it the requested name
    // and wakes it from its dormant state.
    SetUiObjectCloner([&](SceneObject& src, Transform* parent) {
        ++calls;
        return src.world().CreateObject("raw", parent, Creation::Dormant);
    });
    SceneObject* c = CloneUIObject(source->sceneObject(), "ByLoader", {5, 0, 0});
    // The cloner would stay installed after the test, and it holds a reference to the local calls.
    SetUiObjectCloner({});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(c->name, "ByLoader");
    EXPECT_FALSE(c->IsDormant());
    EXPECT_EQ(c->transform().parent(), &list->transform());
}

} // namespace
} // namespace vh::test
