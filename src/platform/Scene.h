// A loaded scene: a name and its root objects in order. The world owns the objects themselves.
#pragma once

#include "platform/SiblingList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vh {

class SceneObject;
class World;

// A root's slot in its scene's list is its transform's sibling slot.
uint32_t& SiblingSlot(SceneObject* object);
// Which of the frame's chains the object's tree holds anything of, a bit per chain.
uint8_t SiblingMarks(const SceneObject* object);

class Scene {
public:
    Scene(World& world, std::string sceneName, int sceneHandle)
        : name(std::move(sceneName)), handle(sceneHandle), world_(&world) {}

    std::string name;
    int handle;
    std::string path;

    const SiblingList<SceneObject>& GetRootObjects() const { return roots_; }
    World& world() const { return *world_; }

private:
    friend class World;
    friend class Transform;
    World* world_;
    SiblingList<SceneObject> roots_;
    // Components of the scene's trees in each dispatch chain (see SceneObject).
    uint32_t linkedInScene_[3] = {};
    // In the world's scene list (or the DontDestroyOnLoad scene): only then are its objects updated.
    bool listed_ = false;
};

} // namespace vh
