/*
 * Builds the callback that hands a level name to the world's scene manager, replacing the current
 * scenes; it captures the world by reference, so the world must outlive it.
 */
#include "platform/store/SceneLevelLoader.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/SceneManager.h"

namespace vh {

SceneLoader SceneManagerLoader(World& world) {
    return [&world](const std::string& sceneName, LoadMode mode) {
        SceneManager& scenes = SceneManager::Get(world);
        if (mode == LoadMode::Async) {
            scenes.LoadSceneAsync(sceneName, LoadSceneMode::Single);
            return;
        }
        if (auto loaded = scenes.LoadScene(sceneName, LoadSceneMode::Single); loaded.IsError())
            Log::Warning(loaded.GetError().message);
    };
}

} // namespace vh
