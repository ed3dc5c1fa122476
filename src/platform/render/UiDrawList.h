// What the UI toolkit hands the renderer each frame: coloured or sprite quads and text runs in canvas draw
// order, in screen pixels (origin bottom-left, y up). Headless builds fill it too, so tests can read it.
#pragma once

#include "platform/Color.h"
#include "platform/Vector2.h"

#include <string>
#include <vector>

namespace vh {

struct UiRect {
    float x = 0.0f; // left
    float y = 0.0f; // bottom
    float width = 0.0f;
    float height = 0.0f;
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

enum class UiFillMethod { None, Horizontal, Vertical, Radial360 };

struct UiQuad {
    UiRect rect;
    Color color = Color::white();
    std::string sprite; // empty: plain colour
    UiFillMethod fill = UiFillMethod::None;
    float fillAmount = 1.0f;
    UiRect clip; // width 0: no clipping
};

enum class UiTextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct UiText {
    UiRect rect;
    std::string text; // UTF-8
    int fontSize = 14;
    Color color = Color::black();
    UiTextAnchor alignment = UiTextAnchor::UpperLeft;
    UiRect clip;
};

struct UiDrawCommand {
    enum class Kind { Quad, Text } kind = Kind::Quad;
    UiQuad quad;
    UiText text;
};

struct UiDrawList {
    std::vector<UiDrawCommand> commands;
    void Clear() { commands.clear(); }
    void AddQuad(const UiQuad& q) { commands.push_back({UiDrawCommand::Kind::Quad, q, {}}); }
    void AddText(const UiText& t) { commands.push_back({UiDrawCommand::Kind::Text, {}, t}); }
};

} // namespace vh
