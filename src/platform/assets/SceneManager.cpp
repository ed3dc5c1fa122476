// Scene loads: build the new scene hidden and dormant, then swap it in and wake it.
#include "platform/assets/SceneManager.h"

#include "platform/Log.h"
#include "platform/assets/Resources.h"

#include <algorithm>

namespace vh {

SceneManager& SceneManager::Get(World& world) {
    if (SceneManager* existing = world.GetSystem<SceneManager>())
        return *existing;
    // The content cache first: adding a system from inside a frame's system walk would not be safe.
    Resources::Get(world);
    return world.AddSystem<SceneManager>(world);
}

std::filesystem::path SceneManager::SceneFile(std::string_view name) const {
    return Resources::Get(world_).contentDirectory() / "scenes" / (std::string(name) + ".json");
}

ErrorOr<void> SceneManager::CheckName(std::string_view name) const {
    // A scene name is one path part: "Level 1", never "../x".
    if (name.find('/') != std::string_view::npos)
        return MakeError("invalid scene name '" + std::string(name) + "': contains '/'");
    if (auto valid = ValidateContentPath(name); valid.IsError())
        return MakeError("invalid scene name: " + valid.GetError().message);
    if (!SceneExists(name))
        return MakeError("no scene '" + std::string(name) + "' (" + SceneFile(name).string() + " not found)");
    return {};
}

bool SceneManager::SceneExists(std::string_view name) const {
    std::error_code ec;
    return ValidateContentPath(name) && std::filesystem::is_regular_file(SceneFile(name), ec);
}

std::vector<std::string> SceneManager::SceneNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::path folder = Resources::Get(world_).contentDirectory() / "scenes";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string SceneManager::activeSceneName() const {
    Scene* active = world_.activeScene();
    return active ? active->name : std::string();
}

ErrorOr<void> SceneManager::Fail(Error error) {
    lastError_ = error.message;
    Log::Error("Scene load failed: " + error.message);
    return error;
}

ErrorOr<void> SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    if (auto checked = CheckName(name); checked.IsError())
        return Fail(checked.ReleaseError());
    if (world_.isInFrame()) {
        auto op = std::make_shared<SceneLoadOperation>();
        op->name_ = std::string(name);
        pending_.push_back({std::string(name), mode, std::move(op), world_.time.frameCount, false});
        return {};
    }
    auto document = ReadContentFile(SceneFile(name));
    if (document.IsError())
        return Fail(document.ReleaseError());
    return Apply(std::string(name), mode, document.Value());
}

std::shared_ptr<const SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = std::string(name);
    if (auto checked = CheckName(name); checked.IsError()) {
        // Still reported through the operation on a later frame, as a caller waiting on it expects.
        op->error_ = checked.GetError().message;
        lastError_ = op->error_;
        Log::Error("Scene load failed: " + op->error_);
    }
    // The file is read at the end of the first frame that ends after this call, the scene built at the end
    // of the next one.
    int64_t readFrame = world_.isInFrame() ? world_.time.frameCount : world_.time.frameCount + 1;
    pending_.push_back({std::string(name), mode, op, readFrame, true});
    return op;
}

ErrorOr<void> SceneManager::Apply(const std::string& name, LoadSceneMode mode, const nlohmann::json& document) {
    Resources& resources = Resources::Get(world_);
    Scene& scene = world_.CreateHiddenScene(name);
    scene.path = SceneFile(name).string();
    auto built = resources.BuildScene(document, scene.path, scene);
    if (built.IsError()) {
        world_.UnloadScene(scene);
        return Fail(built.ReleaseError());
    }
    if (mode == LoadSceneMode::Single) {
        // The replaced scenes go with the normal lifecycle; DontDestroyOnLoad objects live in their own scene.
        for (Scene* old : std::vector<Scene*>(world_.scenes()))
            world_.UnloadScene(*old);
    }
    world_.ListScene(scene);
    if (mode == LoadSceneMode::Single)
        world_.SetActiveScene(scene);
    if (beforeWake)
        beforeWake(scene, mode);
    // Every object wakes before any Start: Start is queued for the next frame.
    world_.Wake(scene.GetRootObjects().ToVector());
    lastError_.clear();
    return {};
}

void SceneManager::OnEndOfFrame(World& world) {
    // Loads asked for while this runs (from Awake of a new scene) wait for the next frame's end.
    std::vector<Pending> work;
    work.swap(pending_);
    std::vector<Pending> later;
    for (Pending& p : work) {
        SceneLoadOperation& op = *p.op;
        if (p.dueFrame > world.time.frameCount) {
            later.push_back(std::move(p));
            continue;
        }
        if (!op.IsError() && !p.read) {
            auto document = ReadContentFile(SceneFile(p.name));
            p.read = true;
            if (document.IsError()) {
                op.error_ = Fail(document.ReleaseError()).GetError().message;
            } else {
                p.document = document.ReleaseValue();
                if (p.async) {
                    op.progress_ = 0.5f;
                    p.dueFrame = world.time.frameCount + 1;
                    later.push_back(std::move(p));
                    continue;
                }
            }
        }
        if (!op.IsError()) {
            auto applied = Apply(p.name, p.mode, p.document);
            if (applied.IsError())
                op.error_ = applied.GetError().message;
        }
        op.progress_ = 1.0f;
        op.done_ = true;
    }
    for (Pending& p : later)
        pending_.push_back(std::move(p));
}

} // namespace vh
