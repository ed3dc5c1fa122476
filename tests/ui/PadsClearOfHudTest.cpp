// Every campaign level, at 1280 x 720 and its opening camera: no build pad (nor walkable field) shows under
// the top bar or the ability bar, where a tap would press the interface instead of the pad.
#include "building/PlatformTD.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UICanvasSystem.h"
#include "support/GameWorld.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace vh {
namespace {

struct Box {
    float x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::string Str(const Box& b) {
    return "[" + std::to_string(static_cast<int>(b.x0)) + ", " + std::to_string(static_cast<int>(b.y0)) + " .. " +
           std::to_string(static_cast<int>(b.x1)) + ", " + std::to_string(static_cast<int>(b.y1)) + "]";
}

// The screen box (bottom-left origin) of every shown element named `name` and everything under it, together.
std::optional<Box> ShownBox(World& world, const std::string& name) {
    std::optional<Box> out;
    UICanvasSystem::UpdateLayout(world);
    UICanvasSystem::ForEachElement(world, [&](SceneObject& o, const CanvasGroupState&) {
        if (!o.activeInHierarchy())
            return;
        bool inside = false;
        for (Transform* t = &o.transform(); t && !inside; t = t->parent())
            inside = t->sceneObject().name == name;
        if (!inside)
            return;
        const UiRect r = GetRectTransform(o)->GetWorldRect();
        const Box b{r.x, r.y, r.x + r.width, r.y + r.height};
        out = out ? Box{std::min(out->x0, b.x0), std::min(out->y0, b.y0), std::max(out->x1, b.x1),
                        std::max(out->y1, b.y1)}
                  : b;
    });
    return out;
}

std::vector<std::string> Levels() {
    std::vector<std::string> names;
    for (int n = 1; n <= 40; ++n)
        names.push_back("Level " + std::to_string(n));
    return names;
}

struct PadsClearOfHudTest : ::testing::TestWithParam<std::string> {};

TEST_P(PadsClearOfHudTest, NoPadShowsUnderTheTopBarOrTheAbilityBar) {
    test::GameWorld g;
    g.world.input.screenWidth = 1280;
    g.world.input.screenHeight = 720;
    g.Load(GetParam());
    g.world.RunFrames(2, 1.0 / 60.0);
    Camera* cam = Camera::main(g.world);
    ASSERT_NE(cam, nullptr);
    const std::optional<Box> top = ShownBox(g.world, "HUD");
    // The ability buttons with their names above them, and the energy bar and its count below.
    const std::optional<Box> abilities = ShownBox(g.world, "Abilities");
    const std::optional<Box> energy = ShownBox(g.world, "Energy");
    const std::optional<Box> energyText = ShownBox(g.world, "EnergyText");
    ASSERT_TRUE(top && abilities && energy && energyText) << "the level's interface has its bars";
    ASSERT_GT(top->y0, 600.0f) << "the top bar is at the top";
    // A few pixels of air: a pad touching a bar still reads as under it.
    constexpr float kAir = 4.0f;
    const Box bar{std::min({abilities->x0, energy->x0, energyText->x0}) - kAir, 0.0f, 1280.0f,
                  std::max({abilities->y1, energy->y1, energyText->y1}) + kAir};
    const Box topBar{0.0f, top->y0 - kAir, 1280.0f, 720.0f};
    int pads = 0;
    for (PlatformTD* pad : g.world.FindObjectsOfType<PlatformTD>()) {
        const Transform& t = pad->transform();
        const Vector3 half = t.lossyScale() * 0.5f;
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        // Top and bottom corners: the pad's near side shows below its top face.
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f}) {
                    const Vector3 corner = t.position() + t.rotation() * Vector3{sx * half.x, sy * half.y, sz * half.z};
                    const Vector3 s = cam->WorldToScreenPoint(corner);
                    b = {std::min(b.x0, s.x), std::min(b.y0, s.y), std::max(b.x1, s.x), std::max(b.y1, s.y)};
                }
        ++pads;
        const std::string name = pad->sceneObject().name;
        EXPECT_FALSE(b.Overlaps(topBar)) << name << " at " << Str(b) << " under the top bar " << Str(topBar);
        EXPECT_FALSE(b.Overlaps(bar)) << name << " at " << Str(b) << " under the ability bar " << Str(bar);
    }
    EXPECT_GE(pads, 6);
}

INSTANTIATE_TEST_SUITE_P(Campaign, PadsClearOfHudTest, ::testing::ValuesIn(Levels()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return "Level" + p.param.substr(6); });

} // namespace
} // namespace vh
