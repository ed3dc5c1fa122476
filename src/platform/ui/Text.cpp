// Text measurement, fitting and drawing.
#include "platform/ui/Text.h"

#include "platform/DisplayState.h"
#include "platform/Mathf.h"
#include "platform/SceneObject.h"
#include "platform/ui/Font.h"

#include <algorithm>

namespace vh {

namespace {

// Kerning and pixel rounding differ by a pixel between measuring and drawing.
constexpr float kSlack = 1.0f;

// Greedy breaks at spaces so that each line is at most `width` wide; a word wider than that keeps a line of
// its own (and the caller sees the block does not fit).
std::string Wrap(const std::string& text, int px, float width) {
    const Font& font = Font::Default();
    std::string out;
    size_t lineStart = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        std::string candidate = out.substr(lineStart);
        if (!candidate.empty())
            candidate += ' ';
        candidate += word;
        if (out.size() > lineStart && font.Measure(candidate, px).x > width + kSlack) {
            out += '\n';
            lineStart = out.size();
            out += word;
        } else {
            if (out.size() > lineStart)
                out += ' ';
            out += word;
        }
        if (end < text.size() && text[end] == '\n') {
            out += '\n';
            lineStart = out.size();
        }
        start = end + 1;
    }
    return out;
}

} // namespace

float Text::preferredWidth() const {
    return Font::Default().Measure(text, fontSize).x;
}

float Text::preferredHeight() const {
    return Font::Default().Measure(text, fontSize).y;
}

TextLayout Text::LayoutString(const std::string& text, int fontSize, const UiRect& box, float scale, float textScale) {
    TextLayout out;
    LayoutString(text, fontSize, box, scale, textScale, out);
    return out;
}

void Text::LayoutString(const std::string& text, int fontSize, const UiRect& box, float scale, float textScale,
                        TextLayout& out) {
    const Font& font = Font::Default();
    const int base = std::max(1, Mathf::RoundToInt(static_cast<float>(fontSize) * scale));
    const int wanted = std::max(base, Mathf::RoundToInt(static_cast<float>(fontSize) * scale * textScale));
    auto fits = [&](Vector2 size) { return size.x <= box.width + kSlack && size.y <= box.height + kSlack; };
    const bool breakable = text.find(' ') != std::string::npos;
    auto set = [&out](const std::string& s, int px, Vector2 size, bool fit) {
        out.text.assign(s);
        out.pixelSize = px;
        out.size = size;
        out.fits = fit;
    };
    for (int px = wanted; px >= base; --px) {
        Vector2 size = font.Measure(text, px);
        if (fits(size))
            return set(text, px, size, true);
        // Breaking lines only helps where the box holds more than one of them.
        if (breakable && box.height + kSlack >= 2.0f * font.LineHeight(px)) {
            std::string wrapped = Wrap(text, px, box.width);
            Vector2 wrappedSize = font.Measure(wrapped, px);
            if (fits(wrappedSize))
                return set(wrapped, px, wrappedSize, true);
        }
    }
    Vector2 size = font.Measure(text, base);
    set(text, base, size, fits(size));
}

const TextLayout& Text::Layout(const UiRect& box, float scale, float textScale) const {
    LayoutKey& k = cachedKey_;
    // Compared field by field: a key built per call would copy the string every frame.
    if (k.text != text || k.fontSize != fontSize || k.width != box.width || k.height != box.height ||
        k.scale != scale || k.textScale != textScale) {
        LayoutString(text, fontSize, box, scale, textScale, cached_);
        k.text.assign(text);
        k.fontSize = fontSize;
        k.width = box.width;
        k.height = box.height;
        k.scale = scale;
        k.textScale = textScale;
    }
    return cached_;
}

void Text::AddDrawCommands(UiDrawList& list, const UiRect& rect, float groupAlpha, float scale) const {
    if (text.empty() || fontSize <= 0)
        return;
    // The draw list is in screen pixels, so the size follows the canvas scale.
    const TextLayout& layout = Layout(rect, scale, DisplayState::RequestOf(&world()).textScale);
    UiText& run = list.AddText();
    run.rect = rect;
    list.Assign(run.text, layout.text);
    run.fontSize = layout.pixelSize;
    run.color = DrawColor(groupAlpha);
    run.alignment = alignment;
}

Component* Text::CloneInto(SceneObject& target) {
    auto* copy = target.AddComponent<Text>();
    CopyGraphicTo(*copy);
    copy->text = text;
    copy->fontSize = fontSize;
    copy->alignment = alignment;
    return copy;
}

} // namespace vh
