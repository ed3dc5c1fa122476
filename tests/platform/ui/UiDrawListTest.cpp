// The frame's UI draw list: hierarchy order, rectangles, group alpha, scaled text.
#include "UiTestScene.h"

namespace vh::test {
namespace {

// Builds small canvases, runs a frame and compares the draw list with values worked out by hand. A
// parent comes before its children in the list, and earlier siblings before later ones. Rectangles
// and font sizes arrive with the canvas scale applied, and alpha arrives multiplied by that of the
// group above. Inactive, disabled and fully transparent elements add no command.
TEST(UiDrawList, SmallCanvasListsQuadsAndTextsInHierarchyOrderWithGroupAlpha) {
    UiScene ui(800, 600);
    auto* scaler = ui.canvasObject->AddComponent<CanvasScaler>();
    scaler->scaleFactor = 2.0f; // canvas 400 x 300 units
    RectTransform* panel = ui.Element("Panel", nullptr, {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {200, 100}});
    auto* panelImage = panel->sceneObject().AddComponent<Image>();
    panelImage->sprite = "Background";
    panelImage->color = {0.2f, 0.4f, 0.6f, 0.5f};
    auto* group = panel->sceneObject().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    RectTransform* icon = ui.Element("Icon", &panel->transform(), {{0, 0}, {0, 0}, {0, 0}, {5, 5}, {20, 20}});
    auto* iconImage = icon->sceneObject().AddComponent<Image>();
    iconImage->fillMethod = UiFillMethod::Radial360;
    iconImage->fillAmount = 0.25f;
    // Anchored along the top edge of the panel with the pivot at its top left: as wide as the
    // panel and 30 units high, from y 80 to 110, which the scale turns into 160 to 220.
    RectTransform* label = ui.Element("Label", &panel->transform(), {{0, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 30}});
    auto* text = label->sceneObject().AddComponent<Text>();
    text->text = "Wave: 3/10";
    text->fontSize = 16;
    text->alignment = UiTextAnchor::MiddleCenter;
    RectTransform* hidden = ui.Element("Hidden", nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
    hidden->sceneObject().AddComponent<Image>();
    hidden->sceneObject().AddComponent<CanvasGroup>()->alpha = 0.0f;
    RectTransform* last = ui.Element("Last", nullptr, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}});
    last->sceneObject().AddComponent<Image>();
    ui.world.RunFrames(1);

    const auto& commands = ui.canvases->drawList().commands;
    // Panel, Icon, Label and Last; Hidden is left out.
    ASSERT_EQ(commands.size(), 4u);
    ASSERT_EQ(commands[0].kind, UiDrawCommand::Kind::Quad);
    EXPECT_EQ(commands[0].quad.sprite, "Background");
    // Canvas units times 2: position 10 becomes 20, and 200 x 100 becomes 400 x 200.
    ExpectRect(commands[0].quad.rect, 20, 20, 400, 200);
    // The image's alpha 0.5 times the group's 0.5 gives 0.25; red, green and blue are not touched.
    EXPECT_EQ(commands[0].quad.color, Color(0.2f, 0.4f, 0.6f, 0.25f));

    ASSERT_EQ(commands[1].kind, UiDrawCommand::Kind::Quad);
    // The icon's offset adds to the panel's: (10 + 5) * 2 = 30.
    ExpectRect(commands[1].quad.rect, 30, 30, 40, 40);
    EXPECT_EQ(commands[1].quad.fill, UiFillMethod::Radial360);
    EXPECT_EQ(commands[1].quad.fillAmount, 0.25f);
    EXPECT_EQ(commands[1].quad.color.a, 0.5f);

    ASSERT_EQ(commands[2].kind, UiDrawCommand::Kind::Text);
    EXPECT_EQ(commands[2].text.text, "Wave: 3/10");
    ExpectRect(commands[2].text.rect, 20, 160, 400, 60);
    EXPECT_EQ(commands[2].text.fontSize, 32);
    EXPECT_EQ(commands[2].text.alignment, UiTextAnchor::MiddleCenter);
    EXPECT_NEAR(commands[2].text.color.a, 0.5f, 1e-6f);

    // The fully transparent group draws nothing; the last sibling draws last.
    ASSERT_EQ(commands[3].kind, UiDrawCommand::Kind::Quad);
    // Anchored and pivoted at the top right of the 400 x 300 unit canvas, it starts at (350, 250)
    // units.
    ExpectRect(commands[3].quad.rect, 700, 500, 100, 100);
}

TEST(UiDrawList, AnImageThatKeepsItsAspectDrawsTheLargestCentredSquare) {
    UiScene ui(800, 600);
    // A slider's knob: narrow and as tall as its track and more.
    RectTransform* tall = ui.Element("Knob", nullptr, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {28, 68}});
    auto* knob = tall->sceneObject().AddComponent<Image>();
    knob->sprite = "Knob";
    knob->preserveAspect = true;
    RectTransform* wide = ui.Element("Wide", nullptr, {{0, 0}, {0, 0}, {0, 0}, {300, 100}, {90, 30}});
    auto* wideImage = wide->sceneObject().AddComponent<Image>();
    wideImage->preserveAspect = true;
    RectTransform* plain = ui.Element("Plain", nullptr, {{0, 0}, {0, 0}, {0, 0}, {500, 100}, {90, 30}});
    plain->sceneObject().AddComponent<Image>();
    ui.world.RunFrames(1);

    const auto& commands = ui.canvases->drawList().commands;
    ASSERT_EQ(commands.size(), 3u);
    // The square's side is the shorter one, 28, and the 40 units left over are split: y is 100 +
    // 20.
    ExpectRect(commands[0].quad.rect, 100, 120, 28, 28);
    // Here the height is shorter: the side is 30, and x is 300 + (90 - 30) / 2 = 330.
    ExpectRect(commands[1].quad.rect, 330, 100, 30, 30);
    ExpectRect(commands[2].quad.rect, 500, 100, 90, 30); // without the flag the image fills its rectangle
}

TEST(UiDrawList, InactiveCanvasesAndDisabledWidgetsDrawNothing) {
    UiScene ui;
    RectTransform* a = ui.Element("A", nullptr, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
    auto* image = a->sceneObject().AddComponent<Image>();
    ui.world.RunFrames(1);
    EXPECT_EQ(ui.canvases->drawList().commands.size(), 1u);
    image->SetEnabled(false);
    ui.world.RunFrames(1);
    EXPECT_TRUE(ui.canvases->drawList().commands.empty());
    // The image goes back on so that only the inactive canvas can explain the empty list.
    image->SetEnabled(true);
    ui.canvasObject->SetActive(false);
    ui.world.RunFrames(1);
    EXPECT_TRUE(ui.canvases->drawList().commands.empty());
}

} // namespace
} // namespace vh::test
