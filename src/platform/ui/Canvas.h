// A screen-space overlay canvas: the root of a UI tree. A root canvas covers the screen; its size in canvas
// units is the screen size divided by its scale factor. Canvases draw and take pointers in order of
// sortingOrder, then scene order.
#pragma once

#include "platform/Component.h"
#include "platform/Vector2.h"

namespace vh {

class Canvas final : public Component {
public:
    int sortingOrder = 0;

    void Awake() override;

    // No canvas above it in the hierarchy.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Screen pixels per canvas unit, from the CanvasScaler on the root canvas (1 without one).
    float scaleFactor() const;
    // Canvas units covered by the screen.
    Vector2 size() const;
    // Places the root canvas's transform so that canvas units map onto screen pixels.
    void UpdateRootTransform();
};

} // namespace vh
