// Switching an element between its wide-screen and upright-screen places.
#include "meta/PortraitPlacement.h"

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace vh {

void PortraitPlacement::ApplyLayout() {
    RectTransform* rect = GetComponent<RectTransform>();
    if (!rect)
        return;
    GridLayoutGroup* grid = GetComponent<GridLayoutGroup>();
    if (!captured_) {
        authored_ = {rect->anchorMin,
                     rect->anchorMax,
                     rect->pivot,
                     rect->anchoredPosition,
                     rect->sizeDelta,
                     grid ? grid->cellSize : Vector2{},
                     grid ? grid->constraintCount : 0};
        captured_ = true;
    }
    const bool portrait = world().input.screenHeight > world().input.screenWidth;
    if (portrait == portrait_)
        return;
    portrait_ = portrait;
    Placement wanted = authored_;
    if (portrait) {
        wanted = {
            anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, authored_.cellSize, authored_.constraintCount};
        if (cellSize.x > 0.0f && cellSize.y > 0.0f)
            wanted.cellSize = cellSize;
        if (constraintCount > 0)
            wanted.constraintCount = constraintCount;
    }
    if (keepHeight)
        wanted.sizeDelta.y = rect->sizeDelta.y;
    rect->anchorMin = wanted.anchorMin;
    rect->anchorMax = wanted.anchorMax;
    rect->pivot = wanted.pivot;
    rect->anchoredPosition = wanted.anchoredPosition;
    rect->sizeDelta = wanted.sizeDelta;
    rect->SyncChain();
    if (grid) {
        grid->cellSize = wanted.cellSize;
        grid->constraintCount = wanted.constraintCount;
        // Laid out again at once, so the turn shows this frame whichever of the two runs first; a grid switched
        // off (its children placed by other code) is left alone.
        if (grid->enabled())
            grid->ApplyLayout();
    }
}

Component* PortraitPlacement::CloneInto(SceneObject& target) {
    auto* copy = target.AddComponent<PortraitPlacement>();
    copy->anchorMin = anchorMin;
    copy->anchorMax = anchorMax;
    copy->pivot = pivot;
    copy->anchoredPosition = anchoredPosition;
    copy->sizeDelta = sizeDelta;
    copy->cellSize = cellSize;
    copy->constraintCount = constraintCount;
    copy->keepHeight = keepHeight;
    // A copy of an element already turned keeps the authored place to turn back to.
    copy->authored_ = authored_;
    copy->captured_ = captured_;
    copy->portrait_ = portrait_;
    return copy;
}

} // namespace vh
