// The statistics page of the level's end: a button that opens it, the figures of LevelStats, and a button
// that watches the attempt again from its replay.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

#include <string>

namespace vh {

class Text;

class UILevelStats : public Component {
public:
    // Authored: the page (hidden until opened), its text, and the open, close and replay buttons.
    Ref<SceneObject> pageObj;
    Ref<Text> txtBody;
    Ref<SceneObject> butOpenObj;
    Ref<SceneObject> butCloseObj;
    Ref<SceneObject> butReplayObj;
    static inline UILevelStats* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void Open();
    void Close();
    // Plays the level's current attempt back from its start; false when there is nothing to replay.
    bool WatchReplay();
    bool IsOpen() const;
    std::string BodyText() const;
};

} // namespace vh
