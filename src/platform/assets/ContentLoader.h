// Builds scene objects from a content document (a scene's object list or a prefab's root object), and copies
// object trees through the registry. Everything is built dormant; whoever asked for the load wakes it only
// after the whole file succeeded, or discards it.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/assets/ContentRegistry.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vh {

class Scene;
class World;

// Where prefab templates come from (the Resources cache). Nesting needs a finished template; a reference may
// point at a template that is still being built (two towers that name each other as upgrade and origin).
class TemplateSource {
public:
    virtual ~TemplateSource() = default;
    enum class Use { Nest, Reference };
    virtual ErrorOr<SceneObject*> LoadTemplate(std::string_view path, Use use) = 0;
};

// Copies `original` and its children with every registered component's fields, dormant. References into the
// copied tree point to the copies; others stay. The copy goes under `parent`, else into `scene`, else into
// the active scene. Unregistered components cannot be copied and are left out with a warning.
SceneObject* CopyObjectTree(const SceneObject& original, const ContentRegistry& registry, Scene* scene,
                            Transform* parent);

class ContentLoader final : public LoadContext {
public:
    ContentLoader(World& world, const ContentRegistry& registry, TemplateSource& templates, std::string fileLabel);

    // Phase 1: objects, components and field values. A scene document is {"objects": [...]}.
    std::vector<SceneObject*> BuildScene(const Json& document, Scene& scene);
    // A prefab document is one root object. onRoot hears of the root as soon as it exists.
    SceneObject* BuildPrefab(const Json& document, Scene& holder, const std::function<void(SceneObject&)>& onRoot);
    // Phase 2: references to objects of this file and to prefabs (may load other templates).
    void ResolveReferences();

    bool failed() const { return !faults_.empty(); }
    const std::vector<std::string>& faults() const { return faults_; }
    // Every fault, one per line: "<file>: <JSON pointer>: <reason>".
    Error TakeError() const;
    // Destroys everything phase 1 built (only valid while it is still dormant).
    void DiscardBuilt();

    const ContentRegistry& registry() const override { return registry_; }
    void Fault(const std::string& pointer, std::string reason) override;
    void ResolveObject(const std::string& pointer, std::string id, Assign assign) override;
    void ResolvePrefab(const std::string& pointer, std::string path, Assign assign) override;

private:
    SceneObject* BuildObject(const Json& j, const std::string& pointer, Scene* scene, Transform* parent, int depth,
                             const std::function<void(SceneObject&)>* onRoot);
    void BuildComponents(const Json& list, const std::string& pointer, SceneObject& object, bool isInstance);
    void LoadTransform(const Json& j, const std::string& pointer, Transform& transform);

    struct PendingRef {
        std::string pointer;
        std::string key;
        Assign assign;
        bool prefab;
    };

    World& world_;
    const ContentRegistry& registry_;
    TemplateSource& templates_;
    std::string file_;
    std::vector<std::string> faults_;
    std::unordered_map<std::string, SceneObject*> ids_;
    std::vector<PendingRef> pending_;
    std::vector<Ref<SceneObject>> built_;
};

} // namespace vh
