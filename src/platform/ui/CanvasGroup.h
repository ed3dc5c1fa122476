// Alpha and pointer switches for a whole subtree. Nested groups multiply their alpha and combine their
// switches with AND, up to the first group that ignores its parents.
#pragma once

#include "platform/Component.h"

namespace vh {

class SceneObject;

struct CanvasGroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // This state under the groups of one more object.
    CanvasGroupState Under(const SceneObject& object) const;
};

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What every enabled group from the object up to the root says about the object.
    static CanvasGroupState Resolve(const SceneObject& object);
};

} // namespace vh
