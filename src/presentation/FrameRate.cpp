/*
 * Averages the frame rate over updateInterval seconds of game time, writes it to the text and
 * starts the next interval.
 */
#include "presentation/FrameRate.h"

#include "platform/Log.h"
#include "platform/NumberFormat.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/ui/Text.h"

namespace vh {

void FrameRate::Start() {
    text_ = GetComponent<Text>();
    if (!text_) {
        Log::Info("FramesPerSecond needs a Text component!", this);
        SetEnabled(false);
        return;
    }
    timeleft = updateInterval;
}

void FrameRate::Update() {
    const Time& time = world().time;
    timeleft -= time.deltaTime;
    // Multiplying by the time scale cancels the slowdown in deltaTime: a scale of 0.5 with a delta
    // of 0.01 gives 50.
    if (time.deltaTime > 0.0f)
        accum += time.timeScale / time.deltaTime;
    ++frames;
    if (timeleft <= 0.0f) {
        text_->text = "FrameRate = " + FormatNumber(frames > 0 ? accum / static_cast<float>(frames) : 0.0f, "f2");
        accum = 0.0f;
        frames = 0;
        timeleft = updateInterval;
    }
}

} // namespace vh
