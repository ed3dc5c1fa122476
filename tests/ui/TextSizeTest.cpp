// Every text of every screen with an interface fits its box at the largest text size (200 %), on a wide
// screen and on one held upright: the menu screens and a level with each of its panels opened in turn. A text
// fits when its laid-out block lies in its box and on the screen, and no two texts shown together draw over
// each other. Fitting alone would pass boxes so tight that text stays near its authored size, so each screen's
// texts must also grow close to the largest size on average, and never shrink below the authored one.
#include "meta/MetaUi.h"
#include "platform/DisplayState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "powers/PerkManager.h"
#include "support/GameWorld.h"
#include "ui/LevelUiFixture.h"

#include <algorithm>
#include <cmath>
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

// How far the texts of a screen grew towards the largest size: the mean of each text's drawn size over its
// authored size, and the text that grew least.
struct Reach {
    double sum = 0.0;
    int count = 0;
    float least = kLargest;
    std::string leastPath;

    void Add(float reached, const std::string& path) {
        sum += reached;
        ++count;
        if (reached < least) {
            least = reached;
            leastPath = path;
        }
    }
    double Mean() const { return count ? sum / count : 0.0; }
};

// Checks the texts shown under `root` (every root canvas when null) and returns how many there were. A panel
// shown by force may sit where it waits while closed (off screen, to slide in), so its place is not checked.
int CheckShownTexts(World& world, const std::string& where, const SceneObject* root = nullptr,
                    Placement placement = Placement::OnScreen, Reach* reach = nullptr) {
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
        const float authored = static_cast<float>(text->fontSize) * scale;
        EXPECT_GE(static_cast<float>(layout.pixelSize), std::round(authored))
            << where << ": '" << path << "' is drawn below its authored size";
        if (reach)
            reach->Add(static_cast<float>(layout.pixelSize) / authored, path);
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
void CheckEachPanel(World& world, const std::string& scene, Reach* reach = nullptr) {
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
        // Shown from the top down: a panel that opens on its first page hides the others as it is shown,
        // so the page asked for is shown after what holds it.
        std::vector<Transform*> chain;
        for (Transform* t = &panel->transform(); t; t = t->parent())
            chain.insert(chain.begin(), t);
        for (Transform* t : chain) {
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
        EXPECT_TRUE(panel->activeInHierarchy()) << scene << ": " << PathOf(*panel) << " could not be shown";
        CheckShownTexts(world, scene + " with " + PathOf(*panel), panel, Placement::Anywhere, reach);
        for (auto& [group, alpha] : raised)
            group->alpha = alpha;
        for (auto it = activated.rbegin(); it != activated.rend(); ++it)
            (*it)->SetActive(false);
    }
}

struct ScreenCase {
    const char* scene;
    int width, height;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.scene << " at " << c.width << "x" << c.height;
}

// The window's shape on a desktop and a phone held upright.
constexpr ScreenCase kLandscape{"", 1280, 720}, kPortrait{"", 720, 1280};

std::vector<ScreenCase> Cases() {
    std::vector<ScreenCase> cases;
    for (const char* scene :
         {"Start", "LevelSelect", "Shop", "ShopScreen", "Upgrade", "Loading2", "Play Test", "Level 1"})
        for (ScreenCase size : {kLandscape, kPortrait})
            cases.push_back({scene, size.width, size.height});
    return cases;
}

// Texts may stop short of the largest size where a box cannot hold more, but a screen's texts together
// must come close to it: tight boxes that only let text reach half way fail here.
constexpr float kLeastMeanReach = 1.8f;

class TextSizeTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(TextSizeTest, EveryTextFitsItsBoxAtTheLargestSize) {
    const ScreenCase c = GetParam();
    const std::string where = std::string(c.scene) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height);
    GameWorld g;
    g.world.input.screenWidth = c.width;
    g.world.input.screenHeight = c.height;
    DisplayRequest request;
    request.textScale = kLargest;
    DisplayState::Of(g.world).Request(request);
    g.Load(c.scene);
    g.world.RunFrames(3, 1.0 / 60.0);
    Reach reach;
    EXPECT_GT(CheckShownTexts(g.world, where, nullptr, Placement::OnScreen, &reach), 0)
        << "a screen with an interface shows some text";
    CheckEachPanel(g.world, where, &reach);
    EXPECT_GE(reach.Mean(), kLeastMeanReach)
        << where << ": texts reach " << reach.Mean() << " of their size on average over " << reach.count
        << "; least is '" << reach.leastPath << "' at " << reach.least;
}

INSTANTIATE_TEST_SUITE_P(Screens, TextSizeTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ScreenCase>& param) {
                             std::string name = param.param.scene;
                             std::erase(name, ' ');
                             return name + (param.param.width > param.param.height ? "Landscape" : "Portrait");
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

// Every perk picked in the perk menu, at 200 %: its name, description and what it still needs all fit the
// detail panel, the longest description included.
TEST_F(LevelTextSizeTest, EveryPerksDetailFitsItsPanel) {
    Click(ElementCentre("PerkButton"));
    Frames(30);
    const std::vector<Perk*> perks = PerkManager::GetPerkList();
    ASSERT_GT(perks.size(), 1u);
    SceneObject* detail = nullptr;
    UICanvasSystem::ForEachElement(g.world, [&](SceneObject& o, const CanvasGroupState&) {
        if (!detail && o.name == "Detail")
            detail = &o;
    });
    ASSERT_NE(detail, nullptr);
    size_t longest = 0;
    for (size_t i = 0; i < perks.size(); ++i) {
        SCOPED_TRACE(perks[i]->name);
        // The first item is the template itself; the copies are numbered from two.
        Click(ElementCentre(i == 0 ? "Grid/PerkButton" : "Grid/PerkButton" + std::to_string(i + 1)));
        SceneObject* desp = FindDeep(*detail, "Desp");
        ASSERT_NE(desp, nullptr);
        ASSERT_EQ(desp->GetComponent<Text>()->text, perks[i]->desp) << "the click picked the perk";
        longest = std::max(longest, perks[i]->desp.size());
        EXPECT_GT(CheckShownTexts(g.world, "the detail of " + perks[i]->name, detail), 1);
        // Fitting by shrinking back to the authored size is not enough: the description grows with the rest.
        UICanvasSystem::UpdateLayout(g.world);
        const Text* text = desp->GetComponent<Text>();
        const float scale = desp->transform().lossyScale().y;
        const TextLayout layout = text->Layout(GetRectTransform(*desp)->GetWorldRect(), scale, kLargest);
        EXPECT_GE(static_cast<float>(layout.pixelSize), kLeastMeanReach * static_cast<float>(text->fontSize) * scale);
    }
    EXPECT_GT(longest, 60u) << "the list holds a long description to try";
}

} // namespace
} // namespace vh::test
