// An object of the scene: a name, a layer, a tag, an active flag, a transform and an ordered list of
// components. It holds nothing else; behaviour lives in the components.
#pragma once

#include "platform/Component.h"
#include "platform/ComponentCast.h"
#include "platform/Transform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace vh {

class Scene;
class World;

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    std::string name;
    int layer = 0;
    std::string tag = "Untagged";

    const std::string& GetName() const override { return name; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // Still being built (scene load, Instantiate): nothing is woken until the whole tree is.
    bool IsDormant() const { return dormant_; }
    bool IsDestroyRequested() const { return destroyRequested_; }

    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }

    template <typename T, typename... Args> T* AddComponent(Args&&... args);
    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;
    // Calls fn on each component of type T in order, without building a list (per-frame passes).
    template <typename T, typename Fn> void ForEachComponent(Fn&& fn) const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Offers the message to every enabled component in order; false (and a warning) when none took it.
    bool SendMessage(std::string_view name);
    Component* AttachComponent(std::unique_ptr<Component> component, uint8_t hooks);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class RoutineScheduler;
    friend uint8_t SiblingMarks(const SceneObject* object);
    SceneObject(World& world, Scene* scene, std::string objectName);

    template <typename T, typename Fn> static void WalkChildren(const SceneObject& root, bool includeInactive, Fn&& fn);
    // Forgets every remembered lookup; called whenever the component list changes.
    void ForgetLookups() const { lookups_ = {}; }
    void GatherHooks();

    // The last few GetComponent answers (misses too), by type: the same object is asked for the same few
    // types over and over (a unit under a collider, a hit's shoot object), and each fresh answer costs a
    // type check per component.
    struct Lookup {
        const std::type_info* type = nullptr;
        void* found = nullptr;
    };
    static constexpr size_t kLookups = 4;

    World* world_;
    Scene* scene_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    size_t worldIndex_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool dormant_ = false;
    bool destroyRequested_ = false;
    bool destroying_ = false;
    // First of the routine slots this object owns (a list through the scheduler's tasks), or none.
    uint32_t routines_ = UINT32_MAX;
    // The per-frame hooks its components have dispatched (all of them together).
    uint8_t hooks_ = 0;
    // Components of this tree in each dispatch chain (fixed, update, late): a search for a tree's neighbour in
    // a chain passes whole trees that hold none.
    uint32_t linkedInTree_[3] = {};
    // Slot in the world's list of trees whose place in the chains is to be worked out again, or none.
    uint32_t dispatchPending_ = UINT32_MAX;
    mutable std::array<Lookup, kLookups> lookups_{};
    mutable uint8_t nextLookup_ = 0;
};

template <typename T, typename... Args> T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T*>(AttachComponent(std::move(component), detail::HookMask<T>()));
}

template <typename T> T* SceneObject::GetComponent() const {
    const std::type_info* type = &typeid(T);
    for (const Lookup& l : lookups_) {
        if (l.type == type)
            return static_cast<T*>(l.found);
    }
    T* found = nullptr;
    for (const auto& c : components_) {
        if (auto* t = ComponentAs<T>(c.get())) {
            found = t;
            break;
        }
    }
    lookups_[nextLookup_] = {type, found};
    nextLookup_ = static_cast<uint8_t>((nextLookup_ + 1) % kLookups);
    return found;
}

template <typename T> std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (auto* t = ComponentAs<T>(c.get()))
            out.push_back(t);
    }
    return out;
}

template <typename T, typename Fn> void SceneObject::ForEachComponent(Fn&& fn) const {
    for (const auto& c : components_) {
        if (auto* t = ComponentAs<T>(c.get()))
            fn(*t);
    }
}

template <typename T, typename Fn>
void SceneObject::WalkChildren(const SceneObject& root, bool includeInactive, Fn&& fn) {
    if (!includeInactive && !root.activeInHierarchy_)
        return;
    if (!fn(root))
        return;
    for (Transform* child : root.transform_->children()) {
        WalkChildren<T>(child->sceneObject(), includeInactive, fn);
    }
}

template <typename T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    WalkChildren<T>(*this, includeInactive, [&](const SceneObject& o) {
        if (found)
            return false;
        found = o.GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <typename T> std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    WalkChildren<T>(*this, includeInactive, [&](const SceneObject& o) {
        for (T* t : o.GetComponents<T>())
            out.push_back(t);
        return true;
    });
    return out;
}

template <typename T> T* SceneObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent()) {
        if (T* found = t->sceneObject().GetComponent<T>())
            return found;
    }
    return nullptr;
}

template <typename T> T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

} // namespace vh
