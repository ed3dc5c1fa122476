// What the UI toolkit hands the renderer each frame: coloured or sprite quads and text runs in canvas draw
// order, in screen pixels (origin bottom-left, y up). Headless builds fill it too, so tests can read it.
#pragma once

#include "platform/Color.h"
#include "platform/Vector2.h"

#include <algorithm>
#include <bit>
#include <string>
#include <string_view>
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

// Built anew every frame, so the string buffers of the last frame's commands are kept and handed to this
// frame's long strings: a frame with no more long labels and sprite names than before allocates nothing.
struct UiDrawList {
    std::vector<UiDrawCommand> commands;

    void Clear() {
        for (size_t i = commands.size(); i-- > 0;) {
            UiDrawCommand& c = commands[i];
            Keep(c.quad.sprite);
            Keep(c.text.text);
        }
        commands.clear();
    }
    // A new quad command with every field at its default; set its sprite with Assign.
    UiQuad& AddQuad() {
        UiDrawCommand& c = commands.emplace_back();
        c.kind = UiDrawCommand::Kind::Quad;
        return c.quad;
    }
    UiText& AddText() {
        UiDrawCommand& c = commands.emplace_back();
        c.kind = UiDrawCommand::Kind::Text;
        return c.text;
    }
    void AddQuad(const UiQuad& q) {
        UiQuad& out = AddQuad();
        out.rect = q.rect;
        out.color = q.color;
        Assign(out.sprite, q.sprite);
        out.fill = q.fill;
        out.fillAmount = q.fillAmount;
        out.clip = q.clip;
    }
    void AddText(const UiText& t) {
        UiText& out = AddText();
        out.rect = t.rect;
        Assign(out.text, t.text);
        out.fontSize = t.fontSize;
        out.color = t.color;
        out.alignment = t.alignment;
        out.clip = t.clip;
    }
    // Copies into a command's string, taking a kept buffer when the string's own is too small. A new buffer
    // is made roomy, so that later frames can hand it to most other strings.
    void Assign(std::string& out, std::string_view value) {
        if (value.size() > out.capacity() && !spare_.empty()) {
            out = std::move(spare_.back());
            spare_.pop_back();
        }
        if (value.size() > out.capacity())
            out.reserve(std::max<size_t>(64, std::bit_ceil(value.size())));
        out.assign(value);
    }

private:
    // Buffers of earlier frames' strings, last command first, so the next frame takes them in order.
    std::vector<std::string> spare_;
    void Keep(std::string& s) {
        if (s.capacity() > std::string().capacity())
            spare_.push_back(std::move(s));
    }
};

} // namespace vh
