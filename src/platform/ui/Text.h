// A UI text: a UTF-8 string drawn with the UI font at a size, colour and alignment inside its rectangle. The
// player's text size makes it larger: it grows up to that size as far as its box allows, breaking lines at
// spaces where the box is tall enough, and never below the authored size.
#pragma once

#include "platform/ui/Graphic.h"

#include <string>

namespace vh {

// Where a text goes inside its box: the string with its line breaks, the pixel size and the block's extent.
struct TextLayout {
    std::string text;
    int pixelSize = 0;
    Vector2 size;
    // The block lies inside the box (up to a pixel of rounding).
    bool fits = true;
};

class Text final : public Graphic {
public:
    Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }

    std::string text;
    int fontSize = 14;
    UiTextAnchor alignment = UiTextAnchor::UpperLeft;

    // Size the string needs with the UI font, in canvas units.
    float preferredWidth() const;
    float preferredHeight() const;

    // The text in a box of screen pixels, at `scale` pixels per canvas unit and the player's text size; valid
    // until the next call.
    const TextLayout& Layout(const UiRect& box, float scale, float textScale) const;
    static TextLayout LayoutString(const std::string& text, int fontSize, const UiRect& box, float scale,
                                   float textScale);
    // The same into `out`, reusing its string's buffer.
    static void LayoutString(const std::string& text, int fontSize, const UiRect& box, float scale, float textScale,
                             TextLayout& out);

    void AddDrawCommands(UiDrawList& list, const UiRect& rect, float groupAlpha, float scale) const override;
    Component* CloneInto(SceneObject& target) override;

private:
    // Layout runs for every text every frame; it is kept until the string, box or size changes.
    struct LayoutKey {
        std::string text;
        int fontSize = 0;
        float width = -1.0f, height = -1.0f, scale = 0.0f, textScale = 0.0f;
        bool operator==(const LayoutKey&) const = default;
    };
    mutable LayoutKey cachedKey_;
    mutable TextLayout cached_;
};

} // namespace vh
