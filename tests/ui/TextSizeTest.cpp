// Every text of every screen with an interface fits its box at the largest text size (200 %): the menu
// screens and a level with each of its panels opened in turn. A text fits when its laid-out block lies in
// its box and on the screen, and no two texts shown together draw over each other.
#include "platform/DisplayState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "support/GameWorld.h"
#include "ui/LevelUiFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vh::test {
namespace {

constexpr float kLargest = PlayerSettings::kMaxTextScale;

struct Shown {
    const Text* text;
    std::string path;
    UiRect block;
    // The panel the text is drawn on: texts under a panel that covers the screen are hidden by it.
    const SceneObject* layer;
};

// The nearest object above that covers the whole screen with a picture (a modal panel's backdrop, the
// canvas's background), or the root.
const SceneObject* LayerOf(SceneObject& o, float sw, float sh) {
    const SceneObject* layer = &o;
    for (Transform* t = o.transform().parent(); t; t = t->parent()) {
        layer = &t->sceneObject();
        RectTransform* rt = GetRectTransform(t->sceneObject());
        if (!rt || !t->sceneObject().GetComponent<Graphic>())
            continue;
        UiRect r = rt->GetWorldRect();
        if (r.x <= 0.5f && r.y <= 0.5f && r.width >= sw - 1.0f && r.height >= sh - 1.0f)
            return layer;
    }
    return layer;
}

std::string PathOf(SceneObject& o) {
    std::string path = o.name;
    for (Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->sceneObject().name + "/" + path;
    return path;
}

// The drawn block inside its box, placed as the renderer places it.
UiRect BlockOf(const UiRect& box, const TextLayout& layout, UiTextAnchor alignment) {
    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    UiRect r{box.x, box.y, layout.size.x, layout.size.y};
    r.x = column == 0 ? box.x : column == 1 ? box.x + (box.width - r.width) * 0.5f : box.x + box.width - r.width;
    r.y = row == 2 ? box.y : row == 1 ? box.y + (box.height - r.height) * 0.5f : box.y + box.height - r.height;
    return r;
}

bool Overlap(const UiRect& a, const UiRect& b) {
    // A pixel of touching is the rounding of two neighbours, not an overlap.
    return a.x + a.width > b.x + 1.0f && b.x + b.width > a.x + 1.0f && a.y + a.height > b.y + 1.0f &&
           b.y + b.height > a.y + 1.0f;
}

// Checks the texts now shown and returns how many there were.
int CheckShownTexts(World& world, const std::string& where) {
    UICanvasSystem::UpdateLayout(world);
    std::vector<Shown> shown;
    const float sw = static_cast<float>(world.input.screenWidth), sh = static_cast<float>(world.input.screenHeight);
    UICanvasSystem::ForEachElement(world, [&](SceneObject& o, const CanvasGroupState& state) {
        const Text* text = o.GetComponent<Text>();
        if (!text || !text->enabled() || text->text.empty() || state.alpha <= 0.0f)
            return;
        RectTransform* rt = GetRectTransform(o);
        ASSERT_NE(rt, nullptr);
        const UiRect box = rt->GetWorldRect();
        const float scale = o.transform().lossyScale().y;
        const TextLayout layout = text->Layout(box, scale, kLargest);
        const std::string path = PathOf(o);
        EXPECT_TRUE(layout.fits) << where << ": '" << path << "' (\"" << text->text << "\") needs " << layout.size.x
                                 << " x " << layout.size.y << " px in a box of " << box.width << " x " << box.height;
        const UiRect block = BlockOf(box, layout, text->alignment);
        // Off-screen parking (overlays moved away while unused) is not a text the player sees.
        if (block.y + block.height < -1000.0f)
            return;
        EXPECT_TRUE(block.x >= -1.0f && block.y >= -1.0f && block.x + block.width <= sw + 1.0f &&
                    block.y + block.height <= sh + 1.0f)
            << where << ": '" << path << "' leaves the screen";
        shown.push_back({text, path, block, LayerOf(o, sw, sh)});
    });
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i].layer == shown[j].layer && Overlap(shown[i].block, shown[j].block))
                << where << ": '" << shown[i].path << "' (\"" << shown[i].text->text << "\") and '" << shown[j].path
                << "' (\"" << shown[j].text->text << "\") draw over each other";
    return static_cast<int>(shown.size());
}

// The panels a screen opens: the children of each root canvas that start hidden. Each is shown alone over
// what the screen shows anyway.
void CheckEachPanel(World& world, const std::string& scene) {
    std::vector<SceneObject*> panels;
    for (Canvas* canvas : UICanvasSystem::RootCanvases(world))
        for (Transform* child : canvas->transform().children())
            if (!child->sceneObject().activeSelf())
                panels.push_back(&child->sceneObject());
    for (SceneObject* panel : panels) {
        panel->SetActive(true);
        world.RunFrames(1, 1.0 / 60.0);
        CheckShownTexts(world, scene + " with " + panel->name);
        panel->SetActive(false);
        world.RunFrames(1, 1.0 / 60.0);
    }
}

class TextSizeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TextSizeTest, EveryTextFitsItsBoxAtTheLargestSize) {
    GameWorld g;
    g.world.input.screenWidth = 1280;
    g.world.input.screenHeight = 720;
    DisplayRequest request;
    request.textScale = kLargest;
    DisplayState::Of(g.world).Request(request);
    g.Load(GetParam());
    g.world.RunFrames(3, 1.0 / 60.0);
    EXPECT_GT(CheckShownTexts(g.world, GetParam()), 0) << "a screen with an interface shows some text";
    CheckEachPanel(g.world, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Screens, TextSizeTest,
                         ::testing::Values("Start", "LevelSelect", "Shop", "ShopScreen", "Upgrade", "Loading2",
                                           "Play Test", "Level 1"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             std::erase(name, ' ');
                             return name;
                         });

} // namespace
} // namespace vh::test
