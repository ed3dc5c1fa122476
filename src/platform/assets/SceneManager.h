// Scene loading by name: <content dir>/scenes/<name>.json. A load asked for inside a frame takes effect at the
// end of that frame; outside a frame (game start, tests) it happens at once. A file is built completely
// before anything of the current scene is touched, so a broken file leaves the running scene as it was.
//
//     SceneManager& scenes = SceneManager::Get(world);
//     if (auto loaded = scenes.LoadScene("Level 1"); loaded.IsError()) ...   // Single by default
//     auto op = scenes.LoadSceneAsync("Loading2", LoadSceneMode::Additive);
//     co_await WaitUntil([op] { return op->isDone(); });
#pragma once

#include "platform/ErrorOr.h"
#include "platform/World.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

enum class LoadSceneMode {
    // Replaces every loaded scene; DontDestroyOnLoad objects stay.
    Single,
    // Adds the scene; the active scene stays active.
    Additive,
};

class SceneLoadOperation {
public:
    bool isDone() const { return done_; }
    // 0 when asked for, 0.5 once the file is read, 1 when the scene is loaded (or the load failed).
    float progress() const { return progress_; }
    bool IsError() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    std::string error_;
    float progress_ = 0.0f;
    bool done_ = false;
};

class SceneManager final : public WorldSystem {
public:
    explicit SceneManager(World& world) : world_(world) {}
    static SceneManager& Get(World& world);

    // Outside a frame: loads now and returns the outcome. Inside a frame: checks that the scene exists and
    // queues it for the end of the frame; a fault found then is logged and kept in lastError().
    ErrorOr<void> LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Completes on a later frame, never within the frame (or before the first frame) it was asked in.
    std::shared_ptr<const SceneLoadOperation> LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode = LoadSceneMode::Single);

    std::string activeSceneName() const;
    // Every <name>.json under the scenes folder, sorted.
    std::vector<std::string> SceneNames() const;
    bool SceneExists(std::string_view name) const;
    std::filesystem::path SceneFile(std::string_view name) const;
    const std::string& lastError() const { return lastError_; }

    void OnEndOfFrame(World& world) override;

    // Called with a scene that is built and listed but not yet awake (its objects dormant), so a watcher can
    // set up the clocks and the generator the scene's first wake-up will see.
    std::function<void(Scene&, LoadSceneMode)> beforeWake;

private:
    struct Pending {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<SceneLoadOperation> op;
        int64_t dueFrame;
        bool async;
        bool read = false;
        nlohmann::json document;
    };

    ErrorOr<void> CheckName(std::string_view name) const;
    ErrorOr<void> Apply(const std::string& name, LoadSceneMode mode, const nlohmann::json& document);
    ErrorOr<void> Fail(Error error);

    World& world_;
    std::vector<Pending> pending_;
    std::string lastError_;
};

} // namespace vh
