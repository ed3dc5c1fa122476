// Where an element sits when the screen is taller than wide (a phone held upright): its rectangle, and for a
// grid on the same object its cells and columns. On a wide screen the element keeps its authored place. A turn
// lays the grid out again at once, so it takes effect the same frame wherever the placement stands.
#pragma once

#include "platform/Vector2.h"
#include "platform/ui/LayoutGroup.h"

namespace vh {

class PortraitPlacement final : public LayoutGroup {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};
    // A zero cell size or column count leaves the grid as authored.
    Vector2 cellSize;
    int constraintCount = 0;
    // The element's own code sets its height (a panel that grows with its lines): turning leaves the height.
    bool keepHeight = false;

    void ApplyLayout() override;
    Component* CloneInto(SceneObject& target) override;

private:
    struct Placement {
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, cellSize;
        int constraintCount = 0;
    };
    Placement authored_;
    bool captured_ = false;
    bool portrait_ = false;
};

} // namespace vh
