// The shipped play-test level with its interface, driven by taps and clicks at screen points.
#pragma once

#include "building/BuildManager.h"
#include "core/GameControl.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UICanvasSystem.h"
#include "support/GameWorld.h"
#include "ui/UIMainControl.h"
#include "units/UnitTower.h"

#include <gtest/gtest.h>
#include <string>

namespace vh::test {

struct LevelUiFixture : ::testing::Test {
    GameWorld g;
    static constexpr double kFrame = 1.0 / 60.0;
    // The touch variant of the level has two-tap buttons and the build menu around the spot.
    std::string scene = "Play Test";

    void SetUp() override {
        g.world.input.screenWidth = 1280;
        g.world.input.screenHeight = 720;
        g.Load(scene);
        Frames(2);
    }

    void Frames(int n) { g.world.RunFrames(n, kFrame); }

    Vector2 ScreenOf(Vector3 worldPos) const {
        Vector3 p = Camera::main(g.world)->WorldToScreenPoint(worldPos);
        return {p.x, p.y};
    }
    // A finger down and up; the lift reaches the input a frame later, so the next tap starts clean.
    void Tap(Vector2 p, int finger = 0) {
        g.world.input.QueueTouch(finger, TouchPhase::Began, p);
        g.world.input.QueueTouch(finger, TouchPhase::Ended, p);
        Frames(2);
    }
    void Click(Vector2 p) {
        g.world.input.QueueMouseMove(p);
        g.world.input.QueueMouseButton(0, true);
        g.world.input.QueueMouseButton(0, false);
        Frames(2);
    }
    // The centre of a UI element on screen, found by name; "Parent/Name" picks one under a named parent.
    Vector2 ElementCentre(const std::string& path) {
        const size_t slash = path.find('/');
        const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        auto under = [&](SceneObject& o) {
            for (Transform* t = o.transform().parent(); t; t = t->parent())
                if (t->sceneObject().name == parent)
                    return true;
            return parent.empty();
        };
        SceneObject* found = nullptr;
        UICanvasSystem::UpdateLayout(g.world);
        UICanvasSystem::ForEachElement(g.world, [&](SceneObject& o, const CanvasGroupState&) {
            if (!found && o.name == name && under(o))
                found = &o;
        });
        EXPECT_NE(found, nullptr) << path;
        if (!found)
            return {};
        UiRect r = GetRectTransform(*found)->GetWorldRect();
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    // A tower of the build list placed on the tile under a world point, built up.
    UnitTower* Build(int buildListIndex, Vector3 at) {
        BuildInfo info = BuildManager::CheckBuildPoint({ScreenOf(at).x, ScreenOf(at).y, 0.0f}, -1);
        EXPECT_EQ(info.status, _TileStatus::Available);
        EXPECT_EQ(BuildManager::BuildTower(buildListIndex, info), "");
        UnitTower* tower = BuildManager::LastBuiltTower();
        g.Run(3.0f);
        return tower;
    }
};

// Spots of the play-test level.
inline constexpr Vector3 kWestPad{-11.0f, 0.1f, 0.0f};
inline constexpr Vector3 kWestPadCorner{-7.5f, 0.1f, 2.0f};
inline constexpr Vector3 kEastPad{7.0f, 0.1f, 1.5f};
inline constexpr Vector3 kBareGround{10.0f, 0.0f, 10.0f};

} // namespace vh::test
