// A campaign level on a screen held upright: the canvas keeps about a pixel per unit, the controls a player
// taps stay on the screen, clear of each other and big enough for a finger in every state of the level, and
// a turn back to a wide screen puts every control back where it was, in the frame of the turn.
#include "building/BuildManager.h"
#include "building/PlatformTD.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UICanvasSystem.h"
#include "support/GameWorld.h"
#include "ui/UIFPS.h"
#include "ui/UIHUD.h"
#include "ui/UIMainControl.h"
#include "ui/UIPauseMenu.h"
#include "ui/UITowerView.h"
#include "units/UnitTower.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vh {
namespace {

// The smallest side a finger can hit reliably, in screen pixels.
constexpr float kFinger = 44.0f;

struct Placed {
    std::string name;
    UiRect rect;
};

std::string Str(const UiRect& r) {
    return "[" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + " x " + std::to_string(static_cast<int>(r.height)) + "]";
}

bool Overlap(const UiRect& a, const UiRect& b) {
    // A pixel of touching edges is not an overlap.
    constexpr float kEdge = 0.5f;
    return a.x + kEdge < b.x + b.width && b.x + kEdge < a.x + a.width && a.y + kEdge < b.y + b.height &&
           b.y + kEdge < a.y + a.height;
}

bool Under(const SceneObject& o, const std::string& root) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->sceneObject().name == root)
            return true;
    return false;
}

// The screen places of the level interface's elements by name, for comparing two layouts.
std::map<std::string, std::vector<UiRect>> PlacesIn(World& world) {
    std::map<std::string, std::vector<UiRect>> out;
    UICanvasSystem::UpdateLayout(world);
    UICanvasSystem::ForEachElement(world, [&](SceneObject& o, const CanvasGroupState&) {
        if (Under(o, "LevelUI"))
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
    return PlacesIn(opened.world);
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
    std::vector<Placed> Tappable(const std::vector<std::string>& roots) {
        std::vector<Placed> out;
        UICanvasSystem::UpdateLayout(g.world);
        UICanvasSystem::ForEachElement(g.world, [&](SceneObject& o, const CanvasGroupState& state) {
            Button* b = o.GetComponent<Button>();
            if (!b || !b->enabled() || state.alpha <= 0.0f || !state.blocksRaycasts || !state.interactable)
                return;
            for (const std::string& root : roots)
                if (Under(o, root)) {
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
    std::map<std::string, std::vector<UiRect>> Places() { return PlacesIn(g.world); }

    void ExpectOnScreenApartAndBigEnough(const std::vector<Placed>& controls) {
        const float w = static_cast<float>(g.world.input.screenWidth);
        const float h = static_cast<float>(g.world.input.screenHeight);
        for (size_t i = 0; i < controls.size(); ++i) {
            const Placed& c = controls[i];
            SCOPED_TRACE(c.name + " at " + Str(c.rect));
            EXPECT_GE(c.rect.x, 0.0f);
            EXPECT_GE(c.rect.y, 0.0f);
            EXPECT_LE(c.rect.x + c.rect.width, w + 0.5f);
            EXPECT_LE(c.rect.y + c.rect.height, h + 0.5f);
            EXPECT_GE(std::min(c.rect.width, c.rect.height), kFinger) << "too small for a finger";
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(Overlap(c.rect, controls[j].rect))
                    << "over " << controls[j].name << " at " << Str(controls[j].rect);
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
    const std::vector<Placed> atStart = Tappable(playing);
    {
        SCOPED_TRACE("playing");
        ExpectOnScreenApartAndBigEnough(atStart);
        std::map<std::string, int> count;
        for (const Placed& c : atStart) {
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
            for (const Placed& c : atStart)
                EXPECT_FALSE(Overlap(*r, c.rect)) << info << " at " << Str(*r) << " under " << c.name;
        }
    }

    UnitTower* tower = BuildOnFirstFreePad(0);
    ASSERT_NE(tower, nullptr);
    UITowerView::Show(tower);
    g.Run(0.5f);
    {
        SCOPED_TRACE("tower panel");
        const std::vector<Placed> controls = Tappable({"HUD", "TowerPanel", "AbilityBar"});
        ExpectOnScreenApartAndBigEnough(controls);
        int panelButtons = 0;
        for (const Placed& c : controls)
            panelButtons += c.name.rfind("TowerPanel/", 0) == 0;
        EXPECT_GE(panelButtons, 3) << "upgrade, sell and target priority at least";
    }
    UITowerView::Hide();

    UIFPS::Show();
    g.Run(0.5f);
    {
        SCOPED_TRACE("first person");
        const std::vector<Placed> controls = Tappable({"HUD", "FPSPanel"});
        ExpectOnScreenApartAndBigEnough(controls);
        int panelButtons = 0;
        for (const Placed& c : controls)
            panelButtons += c.name.rfind("FPSPanel/", 0) == 0;
        EXPECT_EQ(panelButtons, 5) << "leave, fire, previous, reload and next";
    }
    UIFPS::Hide();
    g.Run(0.5f);

    UIMainControl::OnPerkMenu();
    g.world.RunFrames(30, 1.0 / 60.0);
    {
        SCOPED_TRACE("perk menu");
        const std::vector<Placed> controls = Tappable({"PerkMenu"});
        ExpectOnScreenApartAndBigEnough(controls);
        EXPECT_GE(controls.size(), 10u) << "the perks, the purchase and the close buttons";
    }
    UIMainControl::ClosePerkMenu();
    g.world.RunFrames(30, 1.0 / 60.0);

    UIPauseMenu::Show();
    g.world.RunFrames(30, 1.0 / 60.0);
    {
        SCOPED_TRACE("pause menu");
        const std::vector<Placed> controls = Tappable({"PauseMenu"});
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
        EXPECT_NE(Str(r), Str(wide.at(name).front())) << "moved for the upright screen";
        EXPECT_LE(r.x + r.width, 720.5f);
        EXPECT_LE(r.y + r.height, 1280.5f);
    }

    Turn(1280, 720);
    const auto back = Places();
    for (const auto& [name, rects] : wide) {
        ASSERT_EQ(back.count(name), 1u) << name;
        ASSERT_EQ(back.at(name).size(), rects.size()) << name;
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_EQ(Str(back.at(name)[i]), Str(rects[i])) << name << " #" << i << " back in its wide place";
    }

    // Turned upright again, the level lays out as the first turn did.
    Turn(720, 1280);
    const auto again = Places();
    for (const auto& [name, rects] : upright)
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_EQ(Str(again.at(name)[i]), Str(rects[i])) << name << " #" << i;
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
        EXPECT_EQ(Str(openedUpright.at(name).front()), Str(turned.at(name).front()));
        EXPECT_EQ(Str(openedWide.at(name).front()), Str(turnedWide.at(name).front()));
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
    EXPECT_GE(upright->y, bar->y) << "back in the top bar at " << Str(*upright);
    EXPECT_LE(upright->x + upright->width, 720.5f) << Str(*upright);
    EXPECT_EQ(Str(*upright), Str(Places().at("SpawnSlot").front())) << "in its upright place";
    UIHUD::instance->OnSpawnButton();
    Turn(1280, 720);
    UIHUD::instance->OnEnableSpawn();
    Turn(1280, 720);
    ASSERT_TRUE(onScreen());
    EXPECT_EQ(Str(*Shown("SpawnButton")), Str(*wide)) << "back in its wide place";
}

} // namespace
} // namespace vh
