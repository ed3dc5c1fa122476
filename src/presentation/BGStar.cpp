#include "presentation/BGStar.h"

#include "core/Kelvo.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/Camera.h"

namespace vh {

void BGStar::OnEnable() {
    // Reset in OnDisable, which always comes before the component goes.
    token_ = Kelvo::onFPSSwitchCameraE.Subscribe([this] { OnRefreshMainCamera(); });
}

void BGStar::OnRefreshMainCamera() {
    Camera* camera = Camera::main(world());
    if (!camera)
        return;
    transform().SetParent(&camera->transform(), true);
    transform().SetLocalPosition(Vector3::zero());
}

} // namespace vh
