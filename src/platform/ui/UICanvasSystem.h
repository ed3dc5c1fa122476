// The UI pass over the active canvases: rectangles brought in step with their transforms, layout groups
// applied, selectable states refreshed, and each frame's draw list built for the renderer. Canvases go in
// order of sortingOrder, then scene order; inside a canvas, hierarchy order (parents before children,
// siblings in order), so later elements are drawn and hit on top.
#pragma once

#include "platform/World.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/CanvasGroup.h"

#include <functional>
#include <vector>

namespace vh {

class Canvas;
class SceneObject;

class UICanvasSystem final : public WorldSystem {
public:
    // The world's UI canvas system, added on first use.
    static UICanvasSystem& Get(World& world);

    // Step 7: the draw list reflects this frame's final state.
    void OnDraw(World& world) override;
    const UiDrawList& drawList() const { return drawList_; }

    // Active, enabled root canvases in draw order.
    static std::vector<Canvas*> RootCanvases(const World& world);
    // The same into `out` (cleared first).
    static void RootCanvases(const World& world, std::vector<Canvas*>& out);
    // Visits every active object under the active root canvases in draw order with its canvas-group state.
    static void ForEachElement(const World& world,
                               const std::function<void(SceneObject&, const CanvasGroupState&)>& visit);
    // Rectangles, layouts and selectable states, top-down.
    static void UpdateLayout(const World& world);
    static void BuildDrawList(const World& world, UiDrawList& out);

private:
    UiDrawList drawList_;
    // The root canvases of the outermost element walk under way, kept so a walk every frame allocates
    // nothing; a walk started inside another's visit uses a list of its own.
    std::vector<Canvas*> walkRoots_;
    int walks_ = 0;
};

} // namespace vh
