// Every text of every screen with an interface fits its box at the largest text size (200 %): the menu
// screens and a level with each of its panels opened in turn. A text fits when its laid-out block lies in
// its box and on the screen, and no two texts shown together draw over each other.
#include "platform/DisplayState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "support/GameWorld.h"
#include "ui/LevelUiFixture.h"

#include <algorithm>
#include <functional>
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

enum class Placement { OnScreen, Anywhere };

// Checks the texts shown under `root` (every root canvas when null) and returns how many there were. A panel
// shown by force may sit where it waits while closed (off screen, to slide in), so its place is not checked.
int CheckShownTexts(World& world, const std::string& where, const SceneObject* root = nullptr,
                    Placement placement = Placement::OnScreen) {
    UICanvasSystem::UpdateLayout(world);
    std::vector<Shown> shown;
    const float sw = static_cast<float>(world.input.screenWidth), sh = static_cast<float>(world.input.screenHeight);
    auto under = [&](SceneObject& o) {
        for (const Transform* t = &o.transform(); t; t = t->parent())
            if (&t->sceneObject() == root)
                return true;
        return root == nullptr;
    };
    UICanvasSystem::ForEachElement(world, [&](SceneObject& o, const CanvasGroupState& state) {
        const Text* text = o.GetComponent<Text>();
        if (!text || !text->enabled() || text->text.empty() || state.alpha <= 0.0f || !under(o))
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
        if (placement == Placement::OnScreen) {
            EXPECT_TRUE(block.x >= -1.0f && block.y >= -1.0f && block.x + block.width <= sw + 1.0f &&
                        block.y + block.height <= sh + 1.0f)
                << where << ": '" << path << "' leaves the screen";
        }
        shown.push_back({text, path, block, LayerOf(o, sw, sh)});
    });
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i].layer == shown[j].layer && Overlap(shown[i].block, shown[j].block))
                << where << ": '" << shown[i].path << "' (\"" << shown[i].text->text << "\") and '" << shown[j].path
                << "' (\"" << shown[j].text->text << "\") draw over each other";
    return static_cast<int>(shown.size());
}

// Every part of a screen that starts hidden (an inactive object or a see-through group: panels, tooltips,
// windows) is shown with what holds it and checked on its own, then hidden again as it was. The test below
// opens the level's panels as a player does, for their places on screen.
void CheckEachPanel(World& world, const std::string& scene) {
    std::vector<SceneObject*> hidden;
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        const CanvasGroup* group = o.GetComponent<CanvasGroup>();
        if (!o.activeSelf() || (group && group->alpha <= 0.0f))
            hidden.push_back(&o);
        for (Transform* child : o.transform().children())
            collect(child->sceneObject());
    };
    for (Canvas* canvas : UICanvasSystem::RootCanvases(world))
        collect(canvas->sceneObject());
    for (SceneObject* panel : hidden) {
        std::vector<SceneObject*> activated;
        std::vector<std::pair<CanvasGroup*, float>> raised;
        for (Transform* t = &panel->transform(); t; t = t->parent()) {
            SceneObject& o = t->sceneObject();
            if (!o.activeSelf()) {
                o.SetActive(true);
                activated.push_back(&o);
            }
            if (CanvasGroup* group = o.GetComponent<CanvasGroup>(); group && group->alpha <= 0.0f) {
                raised.emplace_back(group, group->alpha);
                group->alpha = 1.0f;
            }
        }
        CheckShownTexts(world, scene + " with " + PathOf(*panel), panel, Placement::Anywhere);
        for (auto& [group, alpha] : raised)
            group->alpha = alpha;
        for (auto it = activated.rbegin(); it != activated.rend(); ++it)
            (*it)->SetActive(false);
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

// The level's panels opened by taps, at 200 %: the build bar, the tower panel, the perk menu, the pause menu
// and the settings from it.
struct LevelTextSizeTest : LevelUiFixture {
    void SetUp() override {
        DisplayRequest request;
        request.textScale = kLargest;
        DisplayState::Of(g.world).Request(request);
        LevelUiFixture::SetUp();
    }
};

TEST_F(LevelTextSizeTest, EveryPanelAPlayerOpensFitsOnTheScreen) {
    // Each panel adds its texts to those of the bars always shown.
    const int bars = CheckShownTexts(g.world, "the level");
    Click(ScreenOf(kWestPad));
    EXPECT_GT(CheckShownTexts(g.world, "the build bar"), bars);
    UnitTower* tower = Build(2, kWestPad);
    ASSERT_NE(tower, nullptr);
    Click(ScreenOf(tower->transform().position()));
    Frames(30);
    EXPECT_GT(CheckShownTexts(g.world, "the tower panel"), bars);
    Click(ScreenOf(kBareGround));
    Click(ElementCentre("PerkButton"));
    Frames(30);
    EXPECT_GT(CheckShownTexts(g.world, "the perk menu"), bars);
    Click(ElementCentre("PerkMenu/CloseButton"));
    Frames(30);
    Click(ElementCentre("PauseButton"));
    Frames(30);
    EXPECT_GT(CheckShownTexts(g.world, "the pause menu"), bars);
    Click(ElementCentre("PauseMenu/Settings"));
    Frames(2);
    EXPECT_GT(CheckShownTexts(g.world, "the settings from the pause menu"), bars);
}

} // namespace
} // namespace vh::test
