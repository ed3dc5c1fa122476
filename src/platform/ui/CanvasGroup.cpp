// Combining nested canvas groups.
#include "platform/ui/CanvasGroup.h"

#include "platform/SceneObject.h"

#include <vector>

namespace vh {

CanvasGroupState CanvasGroupState::Under(const SceneObject& object) const {
    CanvasGroupState state = *this;
    for (const CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
        if (!group->enabled())
            continue;
        if (group->ignoreParentGroups)
            state = CanvasGroupState{};
        state.alpha *= group->alpha;
        state.interactable = state.interactable && group->interactable;
        state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    }
    return state;
}

CanvasGroupState CanvasGroup::Resolve(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        chain.push_back(&t->sceneObject());
    CanvasGroupState state;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        state = state.Under(**it);
    return state;
}

} // namespace vh
