// A screen-space overlay canvas: the root of a UI tree. A root canvas covers the screen; its size in canvas
// units is the screen size divided by its scale factor. Canvases draw and take pointers in order of
// sortingOrder, then scene order.
#pragma once

#include "platform/Component.h"
#include "platform/Vector2.h"

#include <vector>

namespace vh {

class Canvas final : public Component {
public:
    int sortingOrder = 0;

    ~Canvas() override;
    void Awake() override;
    void OnEnable() override;

    // The woken canvases still alive, in every world (a handful): the root canvas search starts here
    // instead of walking every object of the world several times a frame.
    static const std::vector<Canvas*>& Woken();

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
