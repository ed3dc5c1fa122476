// A loaded scene: a name and its root objects in order. The world owns the objects themselves.
#pragma once

#include <string>
#include <vector>

namespace vh {

class SceneObject;
class World;

class Scene {
public:
    Scene(World& world, std::string sceneName, int sceneHandle)
        : name(std::move(sceneName)), handle(sceneHandle), world_(&world) {}

    std::string name;
    int handle;
    std::string path;

    const std::vector<SceneObject*>& GetRootObjects() const { return roots_; }
    World& world() const { return *world_; }

private:
    friend class World;
    friend class Transform;
    World* world_;
    std::vector<SceneObject*> roots_;
};

} // namespace vh
