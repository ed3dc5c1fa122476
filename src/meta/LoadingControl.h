// The loading screen: loaded on top of the current scene, it waits a moment and then asks the level-progress
// store to load the target named in the process-wide _LevelName, which replaces every scene.
#pragma once

#include "platform/Component.h"

#include <string>
#include <string_view>

namespace vh {

class Text;

class LoadingControl final : public Component {
public:
    // The scene to load next; set by whoever loads "Loading2". Survives scene changes.
    static inline std::string _LevelName;
    static constexpr const char* kLoadingScene = "Loading2";
    static constexpr float kDelaySeconds = 0.2f;

    // Stores the target and loads the loading screen additively and asynchronously.
    static void GoVia(std::string_view target);
    // Loads a scene through the level-progress store, replacing everything.
    static void LoadDirect(std::string_view target, bool async = true);

    void Awake() override;
    void Start() override;

private:
    Routine LoadRoutine();
    Text* label_ = nullptr;
};

} // namespace vh
