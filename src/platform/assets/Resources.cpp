// The template cache, content paths and files, and Instantiate.
#include "platform/assets/Resources.h"

#include "platform/JsonText.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vh {

namespace {

// A function-local static is built on the first call, so a static initialiser in another file can
// already store a path here.
std::filesystem::path& Fallback() {
    static std::filesystem::path fallback;
    return fallback;
}

// Larger than any authored file; refusing early keeps a stray huge file from eating memory.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

} // namespace

std::filesystem::path DefaultContentDirectory() {
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* env = std::getenv("VH_CONTENT_DIR"); env && *env)
        return env;
    if (!Fallback().empty())
        return Fallback();
    return "content";
}

// Affects later calls of DefaultContentDirectory only; a Resources that already exists keeps its
// own copy of the path.
void SetFallbackContentDirectory(std::filesystem::path directory) {
    Fallback() = std::move(directory);
}

ErrorOr<void> ValidateContentPath(std::string_view path) {
    auto refuse = [&](const char* why) {
        return MakeError("invalid content path '" + std::string(path.substr(0, 80)) + "': " + why);
    };
    if (path.empty())
        return refuse("empty");
    if (path.size() > 200)
        return refuse("longer than 200 characters");
    // The unsigned type matters: as a signed char, UTF-8 bytes from 0x80 up would be negative,
    // pass the c < 0x20 test and be refused.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|')
            return refuse("contains a character that is not allowed");
    }
    size_t start = 0;
    // The <= gives a trailing '/' its own empty part. For "a/" start becomes 2, equal to the size,
    // and the empty part is refused; for "a" start becomes 2, past the size of 1, and the loop
    // ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        // A leading '/' must not get through: joining an absolute path with the / operator would
        // discard the content directory in front of it.
        if (part.empty())
            return refuse("has an empty part (leading, trailing or doubled '/')");
        if (part == "." || part == "..")
            return refuse("may not contain '.' or '..' parts");
        start = end + 1;
    }
    return {};
}

ErrorOr<Json> ParseContent(std::string_view text, const std::string& fileLabel) {
    return ParseJson(text, fileLabel);
}

ErrorOr<Json> ReadContentFile(const std::filesystem::path& file) {
    std::error_code ec;
    // With the error_code overload a missing or unreachable file gives false here instead of
    // throwing.
    if (!std::filesystem::is_regular_file(file, ec))
        return MakeError(file.string() + ": file not found");
    auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileBytes)
        return MakeError(file.string() + ": cannot read the file (too large or unreadable)");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return MakeError(file.string() + ": cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseContent(text.str(), file.string());
}

Resources::Resources(World& world, const ContentRegistry& registry, std::filesystem::path contentDirectory)
    : world_(world), registry_(&registry), contentDirectory_(std::move(contentDirectory)),
      holder_(world.CreateHiddenScene("Templates")) {}

Resources& Resources::Get(World& world) {
    if (Resources* existing = world.GetSystem<Resources>())
        return *existing;
    return world.AddSystem<Resources>(world, ContentRegistry::Default(), DefaultContentDirectory());
}

Resources& Resources::Install(World& world, const ContentRegistry& registry, std::filesystem::path contentDirectory) {
    if (Resources* existing = world.GetSystem<Resources>()) {
        // Templates already cached came from the old folder, and a load in progress has handed the
        // old registry to its loader, so neither may exist when these change.
        VH_ASSERT(existing->cache_.empty() && existing->depth_ == 0, "reconfigure the content before loading");
        // Only the address is kept, so the registry must outlive this object.
        existing->registry_ = &registry;
        existing->contentDirectory_ = std::move(contentDirectory);
        return *existing;
    }
    return world.AddSystem<Resources>(world, registry, std::move(contentDirectory));
}

// Does not check the path; LoadTemplate validates before it calls this.
std::filesystem::path Resources::ResourceFile(std::string_view path) const {
    return contentDirectory_ / "resources" / (std::string(path) + ".json");
}

ErrorOr<SceneObject*> Resources::Load(std::string_view path) {
    return LoadTemplate(path, Use::Reference);
}

// Re-entrant: the loader is given this object as its template source, so a prefab that names
// others comes back here while its own entry is still on loading_. The cache is looked up first,
// which is fine because only validated paths are ever added to it.
ErrorOr<SceneObject*> Resources::LoadTemplate(std::string_view path, Use use) {
    if (auto it = cache_.find(path); it != cache_.end())
        return it->second;
    if (auto valid = ValidateContentPath(path); valid.IsError())
        return valid.ReleaseError();
    auto inProgress = std::find_if(loading_.begin(), loading_.end(), [&](const Loading& l) { return l.path == path; });
    if (inProgress != loading_.end()) {
        // A reference may name a prefab still being built (its root exists); nesting it would never end.
        if (use == Use::Reference && inProgress->root)
            return inProgress->root;
        std::string chain;
        // Starts at the repeated prefab, leaving out loads that merely led to it: with X, A, B in
        // progress and B nesting A, the chain reads 'A' -> 'B' -> 'A'.
        for (auto it = inProgress; it != loading_.end(); ++it)
            chain += "'" + it->path + "' -> ";
        return MakeError("prefab nesting cycle: " + chain + "'" + std::string(path) + "'");
    }

    std::filesystem::path file = ResourceFile(path);
    // Read before the transaction opens, so this early return has neither depth_ nor loading_ to
    // restore.
    auto document = ReadContentFile(file);
    if (document.IsError())
        return MakeError("prefab '" + std::string(path) + "': " + document.GetError().message);

    BeginTransaction();
    loading_.push_back({std::string(path), nullptr});
    // An index, not a reference: nested loads push onto loading_ and may reallocate it, but they
    // pop their entries again, so the slot stays right.
    size_t slot = loading_.size() - 1;
    ContentLoader loader(world_, *registry_, *this, file.string());
    SceneObject* root =
        loader.BuildPrefab(document.Value(), holder_, [&](SceneObject& r) { loading_[slot].root = &r; });
    // Must run before the pop: the prefab is not cached yet, so a reference back to it is answered
    // from its loading_ entry. Without that entry it would be loaded again.
    loader.ResolveReferences();
    loading_.pop_back();
    bool ok = !loader.failed() && root;
    if (ok) {
        cache_.emplace(std::string(path), root);
        addedInTransaction_.push_back(std::string(path));
    }
    Error error = ok ? Error{} : loader.TakeError();
    // The failed prefab never entered cache_, so EndTransaction would not find its objects.
    if (!ok)
        loader.DiscardBuilt();
    EndTransaction(ok);
    if (!ok) {
        // Indent the nested file's faults under the line that names the prefab.
        std::string indented;
        // Each nesting level adds four more spaces, so a fault two files down appears eight spaces
        // in.
        std::istringstream lines(error.message);
        for (std::string line; std::getline(lines, line);)
            indented += "\n    " + line;
        return MakeError("prefab '" + std::string(path) + "' cannot be loaded:" + indented);
    }
    return root;
}

// When A nests B, depth_ reaches 2. B's end lowers it to 1 and returns, leaving B listed; A's end
// reaches 0 and, if A failed, destroys B as well.
void Resources::EndTransaction(bool succeeded) {
    // Only the outermost load decides: a nested fault always fails the file that asked for it. A failed load
    // drops every template it pulled in, since they may point at objects of the failed file.
    if (--depth_ > 0)
        return;
    if (!succeeded) {
        for (const std::string& path : addedInTransaction_) {
            auto it = cache_.find(path);
            if (it != cache_.end()) {
                world_.DestroyDormant(it->second);
                cache_.erase(it);
            }
        }
    }
    // Cleared after success too, or a later failing load would drop templates that this one had
    // finished.
    addedInTransaction_.clear();
}

// Shares the transaction with the prefabs the scene pulls in, but adds nothing to loading_, since
// a scene is not a template. After a fault the Scene itself remains, and the caller has to unload
// it.
ErrorOr<std::vector<SceneObject*>> Resources::BuildScene(const Json& document, const std::string& fileLabel,
                                                         Scene& scene) {
    BeginTransaction();
    ContentLoader loader(world_, *registry_, *this, fileLabel);
    std::vector<SceneObject*> roots = loader.BuildScene(document, scene);
    loader.ResolveReferences();
    bool ok = !loader.failed();
    Error error = ok ? Error{} : loader.TakeError();
    if (!ok)
        loader.DiscardBuilt();
    EndTransaction(ok);
    if (!ok)
        return error;
    return roots;
}

// The order is copy, place, wake, so that Awake already sees the final world position.
SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    World& world = original.world();
    SceneObject* copy = CopyObjectTree(original, Resources::Get(world).registry(), nullptr, parent);
    copy->transform().SetPositionAndRotation(position, rotation);
    // Under a template (or a tree still being built) the copy stays dormant with it.
    if (!copy->transform().parent() || !copy->transform().parent()->sceneObject().IsDormant())
        world.Wake(*copy);
    return copy;
}

// Leaves the copied transform untouched, and wakes the copy unless it hangs under a dormant
// parent.
SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
    World& world = original.world();
    SceneObject* copy = CopyObjectTree(original, Resources::Get(world).registry(), nullptr, parent);
    if (!parent || !parent->sceneObject().IsDormant())
        world.Wake(*copy);
    return copy;
}

} // namespace vh
