// Copying UI elements: the engine side of the game's UI clone helper. A copy keeps the source's parent,
// sits at the source's local position plus an offset, has local scale 1 and takes the given name (the
// source's when empty).
#pragma once

#include "platform/Vector3.h"

#include <functional>
#include <string_view>
#include <unordered_map>

namespace vh {

class Component;
class Object;
class SceneObject;
class Transform;

// Source object or component to its copy, for references inside the copied tree.
class CloneMap {
public:
    void Add(const Object* source, Object* copy) { map_[source] = copy; }
    // The copy of a target inside the copied tree; a target outside it stays as it is.
    template <typename T> T* Map(T* source) const {
        if (!source)
            return nullptr;
        auto it = map_.find(source);
        return it == map_.end() ? source : static_cast<T*>(it->second);
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

// A component the built-in cloner can copy: CloneInto adds a copy with the authored fields to the target
// object; RemapReferences then points references into the copied tree.
class UiCloneable {
public:
    virtual ~UiCloneable() = default;
    virtual Component* CloneInto(SceneObject& target) = 0;
    virtual void RemapReferences(Component& /*copy*/, const CloneMap& /*map*/) {}
};

// Copies a tree under the given parent; the result is not yet woken. The content system installs its own
// (a full Instantiate) with SetUiObjectCloner; an empty function restores the built-in one, which copies
// transforms and every UiCloneable component and warns once per other component type.
using UiObjectCloner = std::function<SceneObject*(SceneObject& source, Transform* parent)>;
void SetUiObjectCloner(UiObjectCloner cloner);

SceneObject* CloneUIObject(SceneObject& source, std::string_view name = {}, Vector3 posOffset = {});

} // namespace vh
