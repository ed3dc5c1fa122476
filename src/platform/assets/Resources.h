// Content templates by path: "DB_Kelvo/TowerDB" is <content dir>/resources/DB_Kelvo/TowerDB.json, loaded
// once per world, shared and mutable (game code writes into database templates). Templates live in a hidden
// scene: the frame loop never updates them and no scene query finds them. Prefab references inside content
// resolve through the same cache.
//
//     auto db = Resources::Get(world()).Load<TowerDB>("DB_Kelvo/TowerDB");
//     if (db.IsError()) { Log::Warning(db.GetError().message); return; }
//     for (Ref<UnitTower>& tower : db.Value()->towerList) ...
//     SceneObject* copy = Instantiate(tower->sceneObject(), position, rotation);
#pragma once

#include "platform/World.h"
#include "platform/assets/ContentLoader.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// VH_CONTENT_DIR when set, else the fallback the program installed (its source tree's content folder), else
// ./content.
std::filesystem::path DefaultContentDirectory();
void SetFallbackContentDirectory(std::filesystem::path directory);

// A content path is relative, '/'-separated, without empty, "." or ".." parts and without characters that
// mean something to a file system; anything else is refused before a file is opened.
ErrorOr<void> ValidateContentPath(std::string_view path);

// Reads and parses one content file; the error names the file and the position of a syntax error.
ErrorOr<Json> ReadContentFile(const std::filesystem::path& file);
ErrorOr<Json> ParseContent(std::string_view text, const std::string& fileLabel);

class Resources final : public WorldSystem, private TemplateSource {
public:
    Resources(World& world, const ContentRegistry& registry, std::filesystem::path contentDirectory);

    // The world's cache, installed with the default registry and content directory on first use.
    static Resources& Get(World& world);
    // Installs (or reconfigures, before anything was loaded) the world's cache; tests use their own registry
    // and fixture folder.
    static Resources& Install(World& world, const ContentRegistry& registry, std::filesystem::path contentDirectory);
    static ErrorOr<SceneObject*> Load(World& world, std::string_view path) { return Get(world).Load(path); }

    const ContentRegistry& registry() const { return *registry_; }
    const std::filesystem::path& contentDirectory() const { return contentDirectory_; }
    std::filesystem::path ResourceFile(std::string_view path) const;

    // The template's root object (dormant, never woken).
    ErrorOr<SceneObject*> Load(std::string_view path);
    // The template root's first component of type T.
    template <typename T> ErrorOr<T*> Load(std::string_view path);
    bool IsLoaded(std::string_view path) const { return cache_.contains(std::string(path)); }
    int templateCount() const { return static_cast<int>(cache_.size()); }

    // Builds a parsed scene document dormant into `scene`. On any fault nothing of it is left, and templates
    // first loaded for it are dropped again.
    ErrorOr<std::vector<SceneObject*>> BuildScene(const Json& document, const std::string& fileLabel, Scene& scene);

private:
    ErrorOr<SceneObject*> LoadTemplate(std::string_view path, Use use) override;
    void BeginTransaction() { ++depth_; }
    void EndTransaction(bool succeeded);

    struct Loading {
        std::string path;
        SceneObject* root;
    };

    World& world_;
    const ContentRegistry* registry_;
    std::filesystem::path contentDirectory_;
    Scene& holder_;
    std::map<std::string, SceneObject*, std::less<>> cache_;
    std::vector<Loading> loading_;
    std::vector<std::string> addedInTransaction_;
    int depth_ = 0;
};

template <typename T> ErrorOr<T*> Resources::Load(std::string_view path) {
    SceneObject* root = VH_TRY(Load(path));
    T* component = root->GetComponent<T>();
    if (!component)
        return MakeError(ResourceFile(path).string() + ": the root object '" + root->name + "' has no " +
                         registry_->TypeName(typeid(T)) + " component");
    return component;
}

// Copies an object tree (a template or a live object) with its registered components' field values into
// the active scene (or under `parent`), then wakes it like a scene load: the whole tree is built first, then
// Awake/OnEnable depth first; Start runs next frame. position and rotation are world placement.
SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);
// Keeps the original's local placement.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
// The copy's component that corresponds to `original` (same type, same place among its kind).
template <typename T>
T* Instantiate(const T& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr) {
    const SceneObject& source = original.sceneObject();
    size_t index = 0;
    for (T* c : source.template GetComponents<T>()) {
        if (c == &original)
            break;
        ++index;
    }
    SceneObject* copy = Instantiate(source, position, rotation, parent);
    auto found = copy->template GetComponents<T>();
    return index < found.size() ? found[index] : nullptr;
}

} // namespace vh
