/*
 * Ties an object's components to the world that runs them. Attaching one wires its back pointers,
 * merges its hook bits into the object's and, on an active object that is not dormant, wakes it
 * before the call returns. The SiblingMarks overloads turn the per-chain counts into the bits a
 * SiblingList stores, the same for roots as for children.
 */
#include "platform/SceneObject.h"

#include "platform/Log.h"
#include "platform/World.h"

namespace vh {

SceneObject::SceneObject(World& world, Scene* scene, std::string objectName)
    : Object(), name(std::move(objectName)), world_(&world), scene_(scene) {}

SceneObject::~SceneObject() = default;

uint32_t& SiblingSlot(SceneObject* object) {
    return SiblingSlot(&object->transform());
}

uint8_t SiblingMarks(const SceneObject* object) {
    uint8_t marks = 0;
    // One bit per chain, set for any nonzero count: counts of {2, 0, 1} give binary 101, which is
    // 5.
    for (int h = 0; h < 3; ++h)
        marks |= static_cast<uint8_t>((object->linkedInTree_[h] != 0 ? 1u : 0u) << h);
    return marks;
}

uint8_t SiblingMarks(const Transform* t) {
    return SiblingMarks(&t->sceneObject());
}

bool SceneObject::SendMessage(std::string_view message) {
    bool handled = false;
    // By index: a handler may add components to its own object.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enabled() && !c->destroyRequested_ && c->OnMessage(message))
            handled = true;
    }
    if (!handled)
        Log::Warning("SendMessage " + std::string(message) + " has no receiver", this);
    return handled;
}

void SceneObject::SetActive(bool active) {
    world_->SetActive(*this, active);
}

// Rebuilt from zero because OR-ing can only add bits, never drop those of a component that has
// gone.
void SceneObject::GatherHooks() {
    hooks_ = 0;
    for (const auto& c : components_)
        hooks_ |= c->hooks_;
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component, uint8_t hooks) {
    Component* raw = component.get();
    raw->object_ = this;
    // Null for the transform itself, which the world sets as soon as it is attached.
    raw->transform_ = transform_;
    raw->world_ = world_;
    raw->hooks_ = hooks;
    raw->typeHooks_ = hooks;
    world_->AssignInstanceId(*raw);
    components_.push_back(std::move(component));
    // A remembered miss for this type would otherwise go on answering null.
    ForgetLookups();
    hooks_ |= hooks;
    // Only components with per-frame hooks are in the frame's lists.
    if (hooks != 0)
        world_->QueueDispatch(*this);
    if (!dormant_ && activeInHierarchy_) {
        world_->AwakeComponent(*raw);
        // Both flags are read after the wake, so a component disabled or an object deactivated
        // during it is not enabled.
        if (raw->enabled_ && activeInHierarchy_)
            world_->EnableComponent(*raw);
    }
    return raw;
}

} // namespace vh
