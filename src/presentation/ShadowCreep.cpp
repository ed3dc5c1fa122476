#include "presentation/ShadowCreep.h"

namespace vh {

void ShadowCreep::Update() {
    SceneObject* father = FatherShadow.Get();
    if (!father)
        return;
    // Down is y: the shadow sits under the creep, not beside it.
    Vector3 p = father->transform().position();
    transform().SetPosition({p.x, p.y - FlyHight, p.z});
}

} // namespace vh
