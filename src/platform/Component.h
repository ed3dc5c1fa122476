// Base of every behaviour attached to a scene object. The world calls the hooks in the order of the frame;
// a component overrides only the hooks it needs, and only those are dispatched.
#pragma once

#include "platform/Object.h"
#include "platform/Routine.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace vh {

class Collider;
class SceneObject;
class Transform;
class World;

class Component : public Object {
public:
    ~Component() override;

    SceneObject& sceneObject() const { return *object_; }
    // Kept in the component: these are asked for on every step of every unit, and the object's transform and
    // world never change.
    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    const std::string& GetName() const override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsStarted() const { return started_; }

    template <typename T> T* GetComponent() const;

    // The routine belongs to this component's object: deactivating or destroying the object stops it.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

    // Before any Awake of a tree being woken (a scene load, Instantiate), on every enabled component of its
    // active objects: engine services register here (colliders enter the collision world), so the first
    // Awake of a scene can already query everything the scene holds.
    virtual void PreAwake() {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    // A named message sent to this component's object (SceneObject::SendMessage); true when handled.
    virtual bool OnMessage(std::string_view /*name*/) { return false; }

    enum Hook : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };

protected:
    Component() = default;
    // Takes a per-frame hook this type overrides out of the frame's dispatch, or puts it back, for a component
    // whose override has nothing to do for now (a crowd of creeps without animation skips LateUpdate).
    void SetHookDispatched(Hook hook, bool dispatched);

private:
    friend class SceneObject;
    friend class World;
    friend class RoutineScheduler;

    SceneObject* object_ = nullptr;
    Transform* transform_ = nullptr;
    World* world_ = nullptr;
    uint8_t hooks_ = 0;
    // The hooks the type overrides; hooks_ holds those of them that are dispatched.
    uint8_t typeHooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
    // First of the routine slots this component started (a list through the scheduler's tasks), or none.
    uint32_t routines_ = UINT32_MAX;
    // The hooks whose dispatch chain holds this component, and its neighbours there (by hook: fixed, update,
    // late). A component that leaves a chain keeps its own next, so a walk standing on it can go on.
    uint8_t linked_ = 0;
    Component* dispatchPrev_[3] = {};
    Component* dispatchNext_[3] = {};
};

namespace detail {

// Which per-frame hooks a type overrides: a member pointer to an override has the overriding class's type.
template <typename T> constexpr uint8_t HookMask() {
    uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        mask |= Component::kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
        mask |= Component::kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        mask |= Component::kLateUpdate;
    return mask;
}

} // namespace detail

} // namespace vh
