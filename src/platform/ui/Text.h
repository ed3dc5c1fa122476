// A UI text: a UTF-8 string drawn with the UI font at a size, colour and alignment inside its rectangle.
#pragma once

#include "platform/ui/Graphic.h"

#include <string>

namespace vh {

class Text final : public Graphic {
public:
    Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }

    std::string text;
    int fontSize = 14;
    UiTextAnchor alignment = UiTextAnchor::UpperLeft;

    // Size the string needs with the UI font, in canvas units.
    float preferredWidth() const;
    float preferredHeight() const;

    void AddDrawCommands(UiDrawList& list, const UiRect& rect, float groupAlpha, float scale) const override;
    Component* CloneInto(SceneObject& target) override;
};

} // namespace vh
