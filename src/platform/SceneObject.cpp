#include "platform/SceneObject.h"

#include "platform/World.h"

namespace vh {

SceneObject::SceneObject(World& world, Scene* scene, std::string objectName)
    : Object(), name(std::move(objectName)), world_(&world), scene_(scene) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
    world_->SetActive(*this, active);
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component, uint8_t hooks) {
    Component* raw = component.get();
    raw->object_ = this;
    raw->hooks_ = hooks;
    world_->AssignInstanceId(*raw);
    components_.push_back(std::move(component));
    world_->MarkDispatchDirty();
    if (!dormant_ && activeInHierarchy_) {
        world_->AwakeComponent(*raw);
        if (raw->enabled_ && activeInHierarchy_)
            world_->EnableComponent(*raw);
    }
    return raw;
}

} // namespace vh
