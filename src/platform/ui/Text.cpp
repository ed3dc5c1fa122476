// Text measurement and drawing.
#include "platform/ui/Text.h"

#include "platform/Mathf.h"
#include "platform/SceneObject.h"
#include "platform/ui/Font.h"

namespace vh {

float Text::preferredWidth() const {
    return Font::Default().Measure(text, fontSize).x;
}

float Text::preferredHeight() const {
    return Font::Default().Measure(text, fontSize).y;
}

void Text::AddDrawCommands(UiDrawList& list, const UiRect& rect, float groupAlpha, float scale) const {
    if (text.empty() || fontSize <= 0)
        return;
    UiText run;
    run.rect = rect;
    run.text = text;
    // The draw list is in screen pixels, so the size follows the canvas scale.
    run.fontSize = std::max(1, Mathf::RoundToInt(static_cast<float>(fontSize) * scale));
    run.color = DrawColor(groupAlpha);
    run.alignment = alignment;
    list.AddText(run);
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
