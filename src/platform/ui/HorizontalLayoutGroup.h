// Lays the children out in a row, left to right, keeping their sizes, with spacing between them.
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace vh {

class HorizontalLayoutGroup final : public LayoutGroup {
public:
    float spacing = 0.0f;

    void ApplyLayout() override;
    // Width and height the row needs, padding included.
    float preferredWidth() const;
    float preferredHeight() const;

    Component* CloneInto(SceneObject& target) override;
};

} // namespace vh
