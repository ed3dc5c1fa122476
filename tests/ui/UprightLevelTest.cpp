// A campaign level on a screen held upright: the canvas keeps about a pixel per unit, the controls a player
// taps stay on the screen, clear of each other and big enough for a finger in every state of the level, and
// a turn back to a wide screen puts every control back where it was, in the frame of the turn.
#include "building/BuildManager.h"
#include "building/PlatformTD.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UICanvasSystem.h"
#include "support/GameWorld.h"
#include "ui/LevelUiFixture.h"
#include "ui/UIBuildButton.h"
#include "ui/UIFPS.h"
#include "ui/UIHUD.h"
#include "ui/UIMainControl.h"
#include "ui/UIPauseMenu.h"
#include "ui/UITowerView.h"
#include "units/UnitTower.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vh {
namespace {

// The smallest side a finger can hit reliably, in screen pixels.
constexpr float kFingerSide = 44.0f;

struct ShownControl {
    std::string name;
    UiRect rect;
};

std::string RectText(const UiRect& r) {
    return "[" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + " x " + std::to_string(static_cast<int>(r.height)) + "]";
}

bool Overlaps(const UiRect& a, const UiRect& b) {
    // A pixel of touching edges is not an overlap.
    constexpr float kEdge = 0.5f;
    return a.x + kEdge < b.x + b.width && b.x + kEdge < a.x + a.width && a.y + kEdge < b.y + b.height &&
           b.y + kEdge < a.y + a.height;
}

bool HasAncestorNamed(const SceneObject& o, const std::string& root) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->sceneObject().name == root)
            return true;
    return false;
}

// The screen places of the level interface's elements by name, for comparing two layouts.
std::map<std::string, std::vector<UiRect>> UiPlacesIn(World& world) {
    std::map<std::string, std::vector<UiRect>> out;
    UICanvasSystem::UpdateLayout(world);
    UICanvasSystem::ForEachElement(world, [&](SceneObject& o, const CanvasGroupState&) {
        if (HasAncestorNamed(o, "LevelUI"))
            out[o.name].push_back(GetRectTransform(o)->GetWorldRect());
    });
    return out;
}

// A level opened at a screen size, laid out after its first frames.
std::map<std::string, std::vector<UiRect>> PlacesOfLevelOpenedAt(const std::string& scene, int width, int height) {
    test::GameWorld opened;
    opened.world.input.screenWidth = width;
    opened.world.input.screenHeight = height;
    opened.Load(scene);
    opened.world.RunFrames(2, 1.0 / 60.0);
    return UiPlacesIn(opened.world);
}

struct UprightLevelTest : ::testing::Test {
    test::GameWorld g;

    void Start(const std::string& scene, int width, int height) {
        g.world.input.screenWidth = width;
        g.world.input.screenHeight = height;
        g.Load(scene);
        g.world.RunFrames(2, 1.0 / 60.0);
    }
    // The window resized: one frame, then the layout the next draw would use.
    void Turn(int width, int height) {
        g.world.input.screenWidth = width;
        g.world.input.screenHeight = height;
        g.world.RunFrames(1, 1.0 / 60.0);
        UICanvasSystem::UpdateLayout(g.world);
    }
    // Buttons a player can press now under the given panels: shown, not faded out, taking taps.
    std::vector<ShownControl> Tappable(const std::vector<std::string>& roots) {
        std::vector<ShownControl> out;
        UICanvasSystem::UpdateLayout(g.world);
        UICanvasSystem::ForEachElement(g.world, [&](SceneObject& o, const CanvasGroupState& state) {
            Button* b = o.GetComponent<Button>();
            if (!b || !b->enabled() || state.alpha <= 0.0f || !state.blocksRaycasts || !state.interactable)
                return;
            for (const std::string& root : roots)
                if (HasAncestorNamed(o, root)) {
                    out.push_back({root + "/" + o.name, GetRectTransform(o)->GetWorldRect()});
                    return;
                }
        });
        return out;
    }
    // Every shown element of the given name (the first one found).
    std::optional<UiRect> Shown(const std::string& name) {
        std::optional<UiRect> out;
        UICanvasSystem::UpdateLayout(g.world);
        UICanvasSystem::ForEachElement(g.world, [&](SceneObject& o, const CanvasGroupState& state) {
            if (!out && o.name == name && state.alpha > 0.0f)
                out = GetRectTransform(o)->GetWorldRect();
        });
        return out;
    }
    std::map<std::string, std::vector<UiRect>> Places() { return UiPlacesIn(g.world); }

    void ExpectOnScreenApartAndBigEnough(const std::vector<ShownControl>& controls) {
        const float w = static_cast<float>(g.world.input.screenWidth);
        const float h = static_cast<float>(g.world.input.screenHeight);
        for (size_t i = 0; i < controls.size(); ++i) {
            const ShownControl& c = controls[i];
            SCOPED_TRACE(c.name + " at " + RectText(c.rect));
            EXPECT_GE(c.rect.x, 0.0f);
            EXPECT_GE(c.rect.y, 0.0f);
            EXPECT_LE(c.rect.x + c.rect.width, w + 0.5f);
            EXPECT_LE(c.rect.y + c.rect.height, h + 0.5f);
            EXPECT_GE(std::min(c.rect.width, c.rect.height), kFingerSide) << "too small for a finger";
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(Overlaps(c.rect, controls[j].rect))
                    << "over " << controls[j].name << " at " << RectText(controls[j].rect);
        }
    }
    // A tap on the first pad: the build bar opens for it.
    void TapFirstPad() {
        PlatformTD* pad = g.world.FindObjectOfType<PlatformTD>();
        ASSERT_NE(pad, nullptr);
        const Vector3 s = Camera::main(g.world)->WorldToScreenPoint(pad->transform().position());
        UIMainControl::instance->OnCursorDown({s.x, s.y, 0.0f});
        g.world.RunFrames(30, 1.0 / 60.0);
    }
    UnitTower* BuildOnFirstFreePad(int buildListIndex) {
        Camera* cam = Camera::main(g.world);
        for (PlatformTD* pad : g.world.FindObjectsOfType<PlatformTD>()) {
            const Vector3 s = cam->WorldToScreenPoint(pad->transform().position());
            BuildInfo info = BuildManager::CheckBuildPoint({s.x, s.y, 0.0f}, -1);
            if (info.status == _TileStatus::Available && BuildManager::BuildTower(buildListIndex, info).empty()) {
                g.Run(3.0f);
                return BuildManager::LastBuiltTower();
            }
        }
        return nullptr;
    }
};

TEST_F(UprightLevelTest, TheCanvasTurnsWithTheScreenAndKeepsAboutAPixelPerUnit) {
    Start("Level 40", 720, 1280);
    ASSERT_NE(UIMainControl::instance, nullptr);
    Canvas* canvas = UIMainControl::instance->sceneObject().GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    struct Case {
        int width, height;
        float scale; // canvas units per screen pixel, as overlays read it
    };
    // A phone upright at the layout's width draws at its size, a narrower one shrinks by its width, a larger
    // one is never scaled up; a wide screen keeps the wide reference.
    for (const Case& c : std::initializer_list<Case>{{720, 1280, 1.0f},
                                                     {540, 960, 720.0f / 540.0f},
                                                     {1080, 1920, 1.0f},
                                                     {1280, 720, 1.0f},
                                                     {960, 540, 1280.0f / 960.0f}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Turn(c.width, c.height);
        EXPECT_NEAR(UIMainControl::GetScaleFactor(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas->scaleFactor(), 1.0f / c.scale, 1e-4f) << "the canvas draws as the overlays measure";
    }
}

// A screen reports its size in device pixels and how many of them make a point (a phone's browser draws at its
// device pixel ratio). The interface measures the same in points on one screen whatever pixels it reports:
// a phone in device pixels is not taken for a big screen and drawn small.
TEST_F(UprightLevelTest, TheInterfaceKeepsItsSizeInPointsWhateverPixelsTheScreenReports) {
    Start("Level 40", 390, 844);
    ASSERT_NE(UIMainControl::instance, nullptr);
    Canvas* canvas = UIMainControl::instance->sceneObject().GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    struct Case {
        int width, height;
        float pixelsPerPoint;
        float pointsPerUnit; // how big a canvas unit shows
        const char* what;
    };
    // Upright the layout is 720 units wide, sideways 1280; a screen narrower in points shrinks to fit, a wider
    // one draws a unit as a point.
    const Case cases[] = {
        {390, 844, 1.0f, 390.0f / 720.0f, "phone upright, in points"},
        {1170, 2532, 3.0f, 390.0f / 720.0f, "the same phone in device pixels"},
        {780, 1688, 2.0f, 390.0f / 720.0f, "the same at two pixels a point"},
        {1080, 2400, 2.75f, 1080.0f / 2.75f / 720.0f, "a phone at a fractional ratio"},
        {844, 390, 1.0f, 844.0f / 1280.0f, "phone sideways"},
        {2532, 1170, 3.0f, 844.0f / 1280.0f, "sideways in device pixels"},
        {720, 1280, 1.0f, 1.0f, "upright at the layout's width"},
        {1440, 2560, 2.0f, 1.0f, "the same at two pixels a point"},
        {1080, 1920, 1.0f, 1.0f, "a larger screen is never scaled up"},
        {1280, 720, 1.0f, 1.0f, "desktop"},
        {2560, 1440, 2.0f, 1.0f, "desktop at double density"},
        {3840, 2160, 1.5f, 1.0f, "a big screen at a fractional ratio"},
        {2048, 2732, 2.0f, 1.0f, "a tablet upright, 1024 points wide"},
        {2732, 2048, 2.0f, 1.0f, "a tablet sideways, 1366 points wide"},
    };
    std::map<std::string, UiRect> pauseInPoints;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                     std::to_string(c.pixelsPerPoint));
        g.world.input.pixelsPerPoint = c.pixelsPerPoint;
        Turn(c.width, c.height);
        EXPECT_NEAR(canvas->scaleFactor() / c.pixelsPerPoint, c.pointsPerUnit, 1e-3f);
        EXPECT_NEAR(UIMainControl::GetScaleFactor(), 1.0f / canvas->scaleFactor(), 1e-4f)
            << "overlays measure as the canvas draws";
        // A control measured in points, the screen's size in points as the key.
        const std::optional<UiRect> pause = Shown("PauseButton");
        ASSERT_TRUE(pause);
        const float p = c.pixelsPerPoint;
        const UiRect points{pause->x / p, pause->y / p, pause->width / p, pause->height / p};
        const std::string key =
            std::to_string(std::lround(c.width / p)) + " x " + std::to_string(std::lround(c.height / p));
        auto [seen, fresh] = pauseInPoints.emplace(key, points);
        if (!fresh) {
            const UiRect& first = seen->second;
            EXPECT_NEAR(points.x, first.x, 0.01f) << "the pause button in points, as on the same screen at 1";
            EXPECT_NEAR(points.y, first.y, 0.01f);
            EXPECT_NEAR(points.width, first.width, 0.01f);
            EXPECT_NEAR(points.height, first.height, 0.01f);
        }
    }
    EXPECT_EQ(pauseInPoints.size(), 9u) << "five sizes in points met at more than one ratio";
}

TEST_F(UprightLevelTest, TheControlsStayOnScreenApartAndFingerSizedInEveryState) {
    Start("Level 40", 720, 1280);
    ASSERT_NE(UIMainControl::instance, nullptr);
    UIMainControl::instance->touchMode = true;
    const std::vector<std::string> playing = {"HUD", "BuildBar", "AbilityBar", "WavePreview"};
    struct State {
        const char* name;
        std::vector<std::string> roots;
        std::vector<const char*> expected; // controls that must be among the tappable ones
    };
    TapFirstPad();
    const std::vector<ShownControl> atStart = Tappable(playing);
    {
        SCOPED_TRACE("playing");
        ExpectOnScreenApartAndBigEnough(atStart);
        std::map<std::string, int> count;
        for (const ShownControl& c : atStart) {
            ++count[c.name];
            // Copies of a template button carry its name with a number.
            for (const char* kind : {"BuildBar/BuildButton", "AbilityBar/AbilityButton"})
                count[std::string(kind) + "s"] += c.name.rfind(kind, 0) == 0;
        }
        for (const char* name : {"HUD/SpawnButton", "HUD/FFButton", "HUD/PerkButton", "HUD/PauseButton"})
            EXPECT_EQ(count[name], 1) << name;
        EXPECT_GE(count["BuildBar/BuildButtons"], 10) << "the last level offers the whole range";
        EXPECT_GE(count["AbilityBar/AbilityButtons"], 4);
        // What the player reads stays on screen and under no button.
        for (const char* info : {"Life", "Wave", "Resources", "LevelName", "Timer", "Energy", "EnergyText"}) {
            const std::optional<UiRect> r = Shown(info);
            ASSERT_TRUE(r) << info;
            EXPECT_GE(r->x, 0.0f) << info;
            EXPECT_LE(r->x + r->width, 720.5f) << info;
            for (const ShownControl& c : atStart)
                EXPECT_FALSE(Overlaps(*r, c.rect)) << info << " at " << RectText(*r) << " under " << c.name;
        }
    }

    UnitTower* tower = BuildOnFirstFreePad(0);
    ASSERT_NE(tower, nullptr);
    UITowerView::Show(tower);
    g.Run(0.5f);
    {
        SCOPED_TRACE("tower panel");
        const std::vector<ShownControl> controls = Tappable({"HUD", "TowerPanel", "AbilityBar"});
        ExpectOnScreenApartAndBigEnough(controls);
        int panelButtons = 0;
        for (const ShownControl& c : controls)
            panelButtons += c.name.rfind("TowerPanel/", 0) == 0;
        EXPECT_GE(panelButtons, 3) << "upgrade, sell and target priority at least";
    }
    UITowerView::Hide();

    UIFPS::Show();
    g.Run(0.5f);
    {
        SCOPED_TRACE("first person");
        const std::vector<ShownControl> controls = Tappable({"HUD", "FPSPanel"});
        ExpectOnScreenApartAndBigEnough(controls);
        int panelButtons = 0;
        for (const ShownControl& c : controls)
            panelButtons += c.name.rfind("FPSPanel/", 0) == 0;
        EXPECT_EQ(panelButtons, 5) << "leave, fire, previous, reload and next";
    }
    UIFPS::Hide();
    g.Run(0.5f);

    UIMainControl::OnPerkMenu();
    g.world.RunFrames(30, 1.0 / 60.0);
    {
        SCOPED_TRACE("perk menu");
        const std::vector<ShownControl> controls = Tappable({"PerkMenu"});
        ExpectOnScreenApartAndBigEnough(controls);
        EXPECT_GE(controls.size(), 10u) << "the perks, the purchase and the close buttons";
    }
    UIMainControl::ClosePerkMenu();
    g.world.RunFrames(30, 1.0 / 60.0);

    UIPauseMenu::Show();
    g.world.RunFrames(30, 1.0 / 60.0);
    {
        SCOPED_TRACE("pause menu");
        const std::vector<ShownControl> controls = Tappable({"PauseMenu"});
        ExpectOnScreenApartAndBigEnough(controls);
        EXPECT_GE(controls.size(), 4u);
    }
}

TEST_F(UprightLevelTest, TurningTheScreenReplacesEveryControlInTheSameFrameBothWays) {
    Start("Level 40", 1280, 720);
    const auto wide = Places();
    ASSERT_GT(wide.count("SpawnButton"), 0u);

    Turn(720, 1280);
    const auto upright = Places();
    for (const char* name : {"HUD", "SpawnButton", "PauseButton", "Timer", "WavePreview", "Abilities", "Energy"}) {
        SCOPED_TRACE(name);
        ASSERT_GT(upright.count(name), 0u);
        const UiRect r = upright.at(name).front();
        EXPECT_NE(RectText(r), RectText(wide.at(name).front())) << "moved for the upright screen";
        EXPECT_LE(r.x + r.width, 720.5f);
        EXPECT_LE(r.y + r.height, 1280.5f);
    }

    Turn(1280, 720);
    const auto back = Places();
    for (const auto& [name, rects] : wide) {
        ASSERT_EQ(back.count(name), 1u) << name;
        ASSERT_EQ(back.at(name).size(), rects.size()) << name;
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_EQ(RectText(back.at(name)[i]), RectText(rects[i])) << name << " #" << i << " back in its wide place";
    }

    // Turned upright again, the level lays out as the first turn did.
    Turn(720, 1280);
    const auto again = Places();
    for (const auto& [name, rects] : upright)
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_EQ(RectText(again.at(name)[i]), RectText(rects[i])) << name << " #" << i;
}

TEST_F(UprightLevelTest, ALevelOpenedUprightLaysOutAsOneTurnedUprightAndTurnsBackToTheWidePlaces) {
    const auto openedWide = PlacesOfLevelOpenedAt("Level 40", 1280, 720);
    const auto openedUpright = PlacesOfLevelOpenedAt("Level 40", 720, 1280);
    Start("Level 40", 1280, 720);
    Turn(720, 1280);
    const auto turned = Places();
    Start("Level 40", 720, 1280);
    Turn(1280, 720);
    const auto turnedWide = Places();
    for (const char* name :
         {"HUD", "SpawnButton", "Timer", "LevelName", "WavePreview", "Abilities", "Energy", "TowerPanel", "Grid"}) {
        SCOPED_TRACE(name);
        ASSERT_GT(openedUpright.count(name), 0u);
        ASSERT_GT(turned.count(name), 0u);
        ASSERT_GT(turnedWide.count(name), 0u);
        EXPECT_EQ(RectText(openedUpright.at(name).front()), RectText(turned.at(name).front()));
        EXPECT_EQ(RectText(openedWide.at(name).front()), RectText(turnedWide.at(name).front()));
    }
}

// The spawn button leaves the bar while a wave is called and comes back when the next may be called: a turn
// meanwhile neither brings it back early nor sends it back to the other screen's place.
TEST_F(UprightLevelTest, TheSpawnButtonComesBackToThePlaceOfTheScreenItComesBackOn) {
    Start("Level 40", 1280, 720);
    ASSERT_NE(UIHUD::instance, nullptr);
    const std::optional<UiRect> wide = Shown("SpawnButton");
    ASSERT_TRUE(wide);
    auto onScreen = [&] {
        const std::optional<UiRect> r = Shown("SpawnButton");
        return r && r->y >= 0.0f && r->y + r->height <= static_cast<float>(g.world.input.screenHeight);
    };
    UIHUD::instance->OnSpawnButton();
    g.world.RunFrames(1, 1.0 / 60.0);
    EXPECT_FALSE(onScreen()) << "called, the wave's button leaves the bar";
    Turn(720, 1280);
    EXPECT_FALSE(onScreen()) << "a turn does not bring it back";
    UIHUD::instance->OnEnableSpawn();
    Turn(720, 1280);
    const std::optional<UiRect> upright = Shown("SpawnButton");
    const std::optional<UiRect> bar = Shown("HUD");
    ASSERT_TRUE(upright && bar);
    EXPECT_TRUE(onScreen());
    EXPECT_GE(upright->y, bar->y) << "back in the top bar at " << RectText(*upright);
    EXPECT_LE(upright->x + upright->width, 720.5f) << RectText(*upright);
    EXPECT_EQ(RectText(*upright), RectText(Places().at("SpawnSlot").front())) << "in its upright place";
    UIHUD::instance->OnSpawnButton();
    Turn(1280, 720);
    UIHUD::instance->OnEnableSpawn();
    Turn(1280, 720);
    ASSERT_TRUE(onScreen());
    EXPECT_EQ(RectText(*Shown("SpawnButton")), RectText(*wide)) << "back in its wide place";
}

// Whether a tap at a screen point lands on the interface: on a shown graphic that takes taps.
bool OverInterface(World& world, Vector2 p) {
    bool over = false;
    UICanvasSystem::UpdateLayout(world);
    UICanvasSystem::ForEachElement(world, [&](SceneObject& o, const CanvasGroupState& state) {
        if (over || state.alpha <= 0.0f || !state.blocksRaycasts)
            return;
        o.ForEachComponent<Graphic>([&](Graphic& graphic) {
            if (graphic.enabled() && graphic.raycastTarget && GetRectTransform(o)->GetWorldRect().Contains(p))
                over = true;
        });
    });
    return over;
}

// The build menu around the spot on either screen: the row's grid stands aside, so the layout pass that
// precedes the draw leaves the buttons on their ring around the spot instead of in the bar's rows.
struct PieOnBothScreensTest : test::LevelUiFixture {
    PieOnBothScreensTest() { scene = "Play Test Touch"; }
};

TEST_F(PieOnBothScreensTest, TheButtonsAreDrawnOnTheirRingAroundTheSpot) {
    ASSERT_TRUE(UIMainControl::UsePieMenu());
    for (const auto& [width, height] :
         std::initializer_list<std::pair<int, int>>{{1280, 720}, {720, 1280}, {1280, 720}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        g.world.input.screenWidth = width;
        g.world.input.screenHeight = height;
        Frames(1);
        Tap(ScreenOf(test::kWestPad));
        ASSERT_TRUE(UIBuildButton::IsOn());
        UICanvasSystem::UpdateLayout(g.world);
        const auto& buttons = UIBuildButton::instance->activeButtonList;
        ASSERT_GT(buttons.size(), 2u);
        // On an arc at most two buttons stand at one height; the bar's rows put five or more side by side (the
        // arc may shift as one piece to stay on screen, so heights are what tells).
        std::map<int, int> atHeight;
        for (const UIButton& b : buttons) {
            const UiRect r = b.rectT->GetWorldRect();
            ++atHeight[static_cast<int>(std::lround(r.y + r.height * 0.5f))];
        }
        int most = 0;
        for (const auto& [y, n] : atHeight)
            most = std::max(most, n);
        EXPECT_LE(most, 2) << "buttons side by side at one height: laid out in rows";
        UIBuildButton::Hide();
        Frames(2);
    }
}

// Upright, the tooltip of the tower being chosen covers no button, no figure of the bars and not the chosen
// spot, wherever on the board the spot is.
TEST_F(UprightLevelTest, TheBuildTooltipCoversNoControlAndNotTheChosenSpot) {
    Start("Level 40", 720, 1280);
    ASSERT_NE(UIMainControl::instance, nullptr);
    UIMainControl::instance->touchMode = true;
    Camera* cam = Camera::main(g.world);
    ASSERT_NE(cam, nullptr);
    // The pads from the lowest on screen to the highest: both ends of the board.
    std::vector<std::pair<float, Vector3>> spots;
    for (PlatformTD* pad : g.world.FindObjectsOfType<PlatformTD>()) {
        const Vector3 s = cam->WorldToScreenPoint(pad->transform().position());
        spots.emplace_back(s.y, pad->transform().position());
    }
    std::sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_GE(spots.size(), 3u);
    std::set<int> places;
    for (size_t i : {size_t{0}, spots.size() / 2, spots.size() - 1}) {
        const Vector3 s = cam->WorldToScreenPoint(spots[i].second);
        SCOPED_TRACE("spot at " + std::to_string(static_cast<int>(s.x)) + ", " + std::to_string(static_cast<int>(s.y)));
        UIMainControl::instance->OnCursorDown({s.x, s.y, 0.0f});
        g.world.RunFrames(30, 1.0 / 60.0);
        ASSERT_TRUE(UIBuildButton::IsOn());
        ASSERT_FALSE(UIBuildButton::instance->activeButtonList.empty());
        // The first tap on a button in touch mode shows what it builds.
        UIBuildButton::instance->OnTowerButton(UIBuildButton::instance->activeButtonList[0].rootObj.Get(), 0);
        g.world.RunFrames(2, 1.0 / 60.0);
        UICanvasSystem::UpdateLayout(g.world);
        SceneObject* tipObj = UIBuildButton::instance->tooltipObj.Get();
        ASSERT_NE(tipObj, nullptr);
        ASSERT_TRUE(tipObj->activeInHierarchy()) << "the tooltip shows";
        const UiRect tip = GetRectTransform(*tipObj)->GetWorldRect();
        SCOPED_TRACE("tooltip at " + RectText(tip));
        EXPECT_GE(tip.x, 0.0f);
        EXPECT_GE(tip.y, 0.0f);
        EXPECT_LE(tip.x + tip.width, 720.5f);
        EXPECT_LE(tip.y + tip.height, 1280.5f);
        places.insert(static_cast<int>(tip.y));
        for (const ShownControl& c : Tappable({"HUD", "BuildBar", "AbilityBar", "WavePreview"}))
            EXPECT_FALSE(Overlaps(tip, c.rect)) << "over " << c.name << " at " << RectText(c.rect);
        // The figures and names the bars show, the ability names above their buttons among them.
        UICanvasSystem::ForEachElement(g.world, [&](SceneObject& o, const CanvasGroupState& state) {
            if (state.alpha <= 0.0f || !o.GetComponent<Text>() || HasAncestorNamed(o, "Tooltip"))
                return;
            for (const char* bar : {"HUD", "Abilities", "WavePreview"})
                if (HasAncestorNamed(o, bar)) {
                    const UiRect r = GetRectTransform(o)->GetWorldRect();
                    EXPECT_FALSE(Overlaps(tip, r)) << "over " << bar << "/" << o.name << " at " << RectText(r);
                }
        });
        EXPECT_FALSE(tip.Contains({s.x, s.y})) << "over the chosen spot";
        UIBuildButton::Hide();
        g.world.RunFrames(30, 1.0 / 60.0);
    }
    EXPECT_GE(places.size(), 2u) << "a spot low and one high send it to different places";
}

// The build menu around the spot keeps every button on the screen, clear of the top bar, whose height depends
// on the screen's shape (two rows upright), and off the next wave's list and the abilities, for spots all over
// the board.
TEST_F(PieOnBothScreensTest, TheRingStaysOnScreenAndOffTheBarsAndTheWaveListAtEveryShape) {
    ASSERT_TRUE(UIMainControl::UsePieMenu());
    struct Shape {
        int width, height;
        float pixelsPerPoint;
    };
    for (const Shape& shape :
         {Shape{1280, 720, 1.0f}, Shape{720, 1280, 1.0f}, Shape{390, 844, 1.0f}, Shape{1170, 2532, 3.0f},
          Shape{2532, 1170, 3.0f}, Shape{1000, 1000, 1.0f}, Shape{1920, 1080, 1.0f}}) {
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
        g.world.input.screenWidth = shape.width;
        g.world.input.screenHeight = shape.height;
        g.world.input.pixelsPerPoint = shape.pixelsPerPoint;
        Frames(2);
        // Build spots on screen and under no control, from the lowest to the highest.
        std::vector<Vector2> spots;
        for (int row = 1; row < 12; ++row)
            for (int column = 1; column < 8; ++column) {
                const Vector2 p{static_cast<float>(shape.width) * static_cast<float>(column) / 8.0f,
                                static_cast<float>(shape.height) * static_cast<float>(row) / 12.0f};
                if (!OverInterface(g.world, p) &&
                    BuildManager::CheckBuildPoint({p.x, p.y, 0.0f}, -1).status == _TileStatus::Available)
                    spots.push_back(p);
            }
        ASSERT_GE(spots.size(), 3u);
        for (const Vector2& at : {spots.front(), spots[spots.size() / 2], spots.back()}) {
            SCOPED_TRACE("pad at " + std::to_string(static_cast<int>(at.x)) + ", " +
                         std::to_string(static_cast<int>(at.y)));
            Tap(at);
            ASSERT_TRUE(UIBuildButton::IsOn());
            Frames(1);
            UICanvasSystem::UpdateLayout(g.world);
            SceneObject* hud = UIHUD::instance ? &UIHUD::instance->sceneObject() : nullptr;
            ASSERT_NE(hud, nullptr);
            const UiRect bar = GetRectTransform(*hud)->GetWorldRect();
            const auto& buttons = UIBuildButton::instance->activeButtonList;
            ASSERT_GT(buttons.size(), 2u);
            // What the player reads or presses while choosing: the next wave's list, the abilities and their
            // energy, every figure of the top bar.
            std::vector<ShownControl> needed;
            UICanvasSystem::ForEachElement(g.world, [&](SceneObject& o, const CanvasGroupState& state) {
                if (state.alpha <= 0.0f || (!o.GetComponent<Text>() && !o.GetComponent<Button>()))
                    return;
                for (const char* root : {"HUD", "WavePreview", "AbilityBar"})
                    if (HasAncestorNamed(o, root)) {
                        const UiRect r = GetRectTransform(o)->GetWorldRect();
                        if (r.width > 0.0f && r.height > 0.0f)
                            needed.push_back({std::string(root) + "/" + o.name, r});
                        return;
                    }
            });
            ASSERT_FALSE(needed.empty());
            for (const UIButton& b : buttons) {
                const UiRect r = b.rectT->GetWorldRect();
                SCOPED_TRACE(b.rootObj->name + " at " + RectText(r));
                EXPECT_GE(r.x, -0.5f);
                EXPECT_GE(r.y, -0.5f);
                EXPECT_LE(r.x + r.width, static_cast<float>(shape.width) + 0.5f);
                EXPECT_LE(r.y + r.height, bar.y + 0.5f) << "under the top bar at " << RectText(bar);
                for (const ShownControl& c : needed)
                    EXPECT_FALSE(Overlaps(r, c.rect)) << "over " << c.name << " at " << RectText(c.rect);
            }
            // The first tap on a ring button shows what it builds: on screen and clear of the ring.
            UIBuildButton::instance->OnTowerButton(buttons[0].rootObj.Get(), 0);
            Frames(1);
            UICanvasSystem::UpdateLayout(g.world);
            SceneObject* tipObj = UIBuildButton::instance->tooltipObj.Get();
            ASSERT_TRUE(tipObj && tipObj->activeInHierarchy());
            const UiRect tip = GetRectTransform(*tipObj)->GetWorldRect();
            SCOPED_TRACE("tooltip at " + RectText(tip));
            EXPECT_GE(tip.x, -0.5f);
            EXPECT_GE(tip.y, -0.5f);
            EXPECT_LE(tip.x + tip.width, static_cast<float>(shape.width) + 0.5f);
            EXPECT_LE(tip.y + tip.height, bar.y + 0.5f);
            for (const UIButton& b : buttons)
                EXPECT_FALSE(Overlaps(tip, b.rectT->GetWorldRect())) << "over " << b.rootObj->name;
            // The next tap waits for the ring to fade out, as a player's would.
            UIBuildButton::Hide();
            Frames(30);
        }
    }
}

// Every campaign level opened upright: no build pad shows under the two-row top bar or the ability bar, where
// a tap would press the interface instead of the pad.
struct UprightPadsTest : ::testing::TestWithParam<int> {};

TEST_P(UprightPadsTest, NoPadShowsUnderTheTopBarOrTheAbilityBar) {
    test::GameWorld g;
    g.world.input.screenWidth = 720;
    g.world.input.screenHeight = 1280;
    g.Load("Level " + std::to_string(GetParam()));
    g.world.RunFrames(2, 1.0 / 60.0);
    Camera* cam = Camera::main(g.world);
    ASSERT_NE(cam, nullptr);
    // Each bar with everything shown under it, as one box.
    std::map<std::string, UiRect> bars;
    UICanvasSystem::UpdateLayout(g.world);
    UICanvasSystem::ForEachElement(g.world, [&](SceneObject& o, const CanvasGroupState& state) {
        for (const char* bar : {"HUD", "Abilities", "Energy", "EnergyText"}) {
            if (state.alpha <= 0.0f || !HasAncestorNamed(o, bar))
                continue;
            const UiRect r = GetRectTransform(o)->GetWorldRect();
            auto [it, fresh] = bars.emplace(bar, r);
            if (!fresh) {
                UiRect& b = it->second;
                const float x1 = std::max(b.x + b.width, r.x + r.width), y1 = std::max(b.y + b.height, r.y + r.height);
                b.x = std::min(b.x, r.x);
                b.y = std::min(b.y, r.y);
                b.width = x1 - b.x;
                b.height = y1 - b.y;
            }
        }
    });
    ASSERT_EQ(bars.size(), 4u) << "the level's interface has its bars";
    EXPECT_GT(bars["HUD"].height, 100.0f) << "two rows";
    // A few pixels of air: a pad touching a bar still reads as under it.
    constexpr float kAir = 4.0f;
    const UiRect top{0.0f, bars["HUD"].y - kAir, 720.0f, 1280.0f};
    float left = 720.0f, high = 0.0f;
    for (const char* part : {"Abilities", "Energy", "EnergyText"}) {
        left = std::min(left, bars[part].x);
        high = std::max(high, bars[part].y + bars[part].height);
    }
    const UiRect abilities{left - kAir, 0.0f, 720.0f, high + kAir};
    int pads = 0;
    for (PlatformTD* pad : g.world.FindObjectsOfType<PlatformTD>()) {
        const Transform& t = pad->transform();
        const Vector3 half = t.lossyScale() * 0.5f;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f}) {
                    const Vector3 corner = t.position() + t.rotation() * Vector3{sx * half.x, sy * half.y, sz * half.z};
                    const Vector3 p = cam->WorldToScreenPoint(corner);
                    x0 = std::min(x0, p.x);
                    y0 = std::min(y0, p.y);
                    x1 = std::max(x1, p.x);
                    y1 = std::max(y1, p.y);
                }
        const UiRect box{x0, y0, x1 - x0, y1 - y0};
        ++pads;
        const std::string name = pad->sceneObject().name;
        EXPECT_FALSE(Overlaps(box, top)) << name << " at " << RectText(box) << " under the top bar";
        EXPECT_FALSE(Overlaps(box, abilities))
            << name << " at " << RectText(box) << " under the ability bar " << RectText(abilities);
    }
    EXPECT_GE(pads, 6);
}

INSTANTIATE_TEST_SUITE_P(Campaign, UprightPadsTest, ::testing::Range(1, 41),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

} // namespace
} // namespace vh
