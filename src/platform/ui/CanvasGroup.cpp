// Combining nested canvas groups.
#include "platform/ui/CanvasGroup.h"

#include "platform/SceneObject.h"

#include <vector>

namespace vh {

// Builds the state from the root down: Resolve recurses to the topmost parent first, then Under
// folds in each object's enabled groups on the way back.
CanvasGroupState CanvasGroupState::Under(const SceneObject& object) const {
    CanvasGroupState state = *this;
    object.ForEachComponent<CanvasGroup>([&state](const CanvasGroup& group) {
        if (!group.enabled())
            return;
        // Only the inherited state is dropped; under alpha 0.5, a group of 0.8 yields 0.8 rather
        // than 0.4.
        if (group.ignoreParentGroups)
            state = CanvasGroupState{};
        state.alpha *= group.alpha;
        state.interactable = state.interactable && group.interactable;
        state.blocksRaycasts = state.blocksRaycasts && group.blocksRaycasts;
    });
    return state;
}

CanvasGroupState CanvasGroup::Resolve(const SceneObject& object) {
    // From the top of the chain down, as groups nest.
    const Transform* parent = object.transform().parent();
    const CanvasGroupState above = parent ? Resolve(parent->sceneObject()) : CanvasGroupState{};
    return above.Under(object);
}

} // namespace vh
