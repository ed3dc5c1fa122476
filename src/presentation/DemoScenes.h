// Scenes made in code for the windowed front end before the game's own scenes exist: a small playable test
// level, and a fixed picture used to check the renderer (a cube, a line, a particle burst, a text and a
// button) whose layout the tests know.
#pragma once

#include "platform/Vector3.h"
#include "platform/render/UiDrawList.h"

#include <string_view>
#include <vector>

namespace vh {

class World;

namespace DemoScenes {

// "TestLevel" and "RenderCheck".
const std::vector<std::string_view>& Names();
bool Exists(std::string_view name);

// A ground plane, a few cubes, a light and a camera. Arrow keys or WASD pan, the wheel zooms, a click on a
// cube bursts it with a sound.
void BuildTestLevel(World& world);

// Everything the check looks for, with the UI part written into `ui` for a screen of the given size.
struct RenderCheckLayout {
    Vector3 cubeCenter{-3.0f, 1.2f, 0.0f};
    Vector3 lineStart{0.5f, 2.2f, 0.0f};
    Vector3 lineEnd{4.5f, 2.2f, 0.0f};
    Vector3 burstCenter{0.0f, -1.8f, 0.0f};
    UiRect title;
    UiRect button;
};
RenderCheckLayout BuildRenderCheck(World& world, UiDrawList& ui, int screenWidth, int screenHeight);
// The UI part alone, for a screen that changed size.
void FillRenderCheckUi(UiDrawList& ui, RenderCheckLayout& layout, int screenWidth, int screenHeight);

} // namespace DemoScenes

} // namespace vh
