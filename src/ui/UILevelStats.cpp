/*
 * Drives a statistics page from three buttons. Awake hides the page and wires the buttons, and
 * Open rebuilds the text from the world's LevelStats before the page becomes visible, so the
 * figures are those of that moment. The replay button leads to WatchReplay, which turns the
 * recording in progress into a playback and loads its scene. Authored objects that are absent are
 * skipped.
 */
#include "ui/UILevelStats.h"

#include "core/ReplayRecorder.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/ui/Text.h"
#include "ui/LevelStats.h"
#include "ui/UI.h"
#include "ui/UIMessage.h"

namespace vh {

void UILevelStats::Awake() {
    instance = this;
    auto wire = [this](const Ref<SceneObject>& o, void (UILevelStats::*fn)()) {
        if (SceneObject* obj = o.Get())
            UIObject(obj).SetCallback(
                nullptr, nullptr, [this, fn](SceneObject*, int) { (this->*fn)(); }, nullptr);
    };
    wire(butOpenObj, &UILevelStats::Open);
    wire(butCloseObj, &UILevelStats::Close);
    if (SceneObject* obj = butReplayObj.Get())
        UIObject(obj).SetCallback(
            nullptr, nullptr, [this](SceneObject*, int) { WatchReplay(); }, nullptr);
    if (SceneObject* page = pageObj.Get())
        page->SetActive(false);
}

void UILevelStats::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

std::string UILevelStats::BodyText() const {
    // The break goes in front of a line once some text exists, so "a" and "b" give "a\nb" with
    // nothing trailing.
    std::string text;
    for (const std::string& line : LevelStats::Of(world()).Lines())
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

void UILevelStats::Open() {
    if (Text* t = txtBody.Get())
        t->text = BodyText();
    if (SceneObject* page = pageObj.Get())
        page->SetActive(true);
    // Only a level played with a recorder (in the window) has a replay to watch.
    if (SceneObject* replay = butReplayObj.Get())
        replay->SetActive(ReplayRecorder::instance && ReplayRecorder::instance->recording());
}

void UILevelStats::Close() {
    if (SceneObject* page = pageObj.Get())
        page->SetActive(false);
}

bool UILevelStats::IsOpen() const {
    SceneObject* page = pageObj.Get();
    return page && page->activeSelf();
}

bool UILevelStats::WatchReplay() {
    ReplayRecorder* recorder = ReplayRecorder::instance;
    if (!recorder || !recorder->recording())
        return false;
    auto replay = ReadReplay(recorder->CurrentReplay(), "this attempt");
    if (replay.IsError()) {
        UIMessage::DisplayMessage("The replay cannot be played");
        return false;
    }
    // Copied out first, because ReleaseValue hands the replay over on the next line and the name
    // is still needed for the load.
    const std::string scene = replay.Value().scene;
    recorder->StartPlayback(replay.ReleaseValue());
    return !SceneManager::Get(world()).LoadScene(scene).IsError();
}

} // namespace vh
