/*
 * Changes scenes by way of a loading screen. GoVia stores the target in a static string and adds
 * the loading scene; the component there shows the name, waits briefly and calls LoadDirect.
 * LoadDirect can also be called on its own to skip the loading screen.
 */
#include "meta/LoadingControl.h"

#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/SceneManager.h"
#include "platform/ui/Text.h"

namespace vh {

void LoadingControl::GoVia(std::string_view target) {
    // Set before the load is requested, because the loading scene's component reads it in Start
    // and LoadRoutine.
    _LevelName = std::string(target);
    World* world = World::Current();
    if (!world) {
        Log::Warning("no running world to load " + _LevelName + " in");
        return;
    }
    SceneManager::Get(*world).LoadSceneAsync(kLoadingScene, LoadSceneMode::Additive);
}

void LoadingControl::LoadDirect(std::string_view target, bool async) {
    LoadMode mode = async ? LoadMode::Async : LoadMode::Sync;
    if (MetaServices* services = MetaServices::Get()) {
        services->levels().LoadLevel(target, mode);
        return;
    }
    // Without the services the scene manager is used directly. Only the synchronous call returns a
    // result to check here.
    if (World* world = World::Current()) {
        SceneManager& scenes = SceneManager::Get(*world);
        if (async)
            scenes.LoadSceneAsync(target, LoadSceneMode::Single);
        else if (auto loaded = scenes.LoadScene(target); loaded.IsError())
            Log::Warning(loaded.GetError().message);
    }
}

void LoadingControl::Awake() {
    if (SceneObject* label = FindDeep(sceneObject(), "LoadingText"))
        label_ = label->GetComponent<Text>();
}

void LoadingControl::Start() {
    if (label_)
        label_->text = "Loading " + _LevelName + "...";
    StartRoutine(LoadRoutine());
}

Routine LoadingControl::LoadRoutine() {
    // Real time: the scene underneath may have been left paused, and the screen must not wait on it.
    co_await WaitRealSeconds(kDelaySeconds);
    // Happens when the loading scene is opened without a target having been set.
    if (_LevelName.empty()) {
        Log::Warning("loading screen: no scene to load; going back to the start screen", this);
        _LevelName = "Start";
    }
    LoadDirect(_LevelName);
}

} // namespace vh
