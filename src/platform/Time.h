// Game and real clocks of one world. The frame loop writes these; everyone else reads them.
#pragma once

#include <cstdint>

namespace vh {

struct Time {
    // Scaled game time; inside a fixed step `time` is the step's time and `deltaTime` equals fixedDeltaTime.
    float time = 0.0f;
    float deltaTime = 0.0f;
    float unscaledTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float fixedTime = 0.0f;
    float timeScale = 1.0f;
    // A frame counts at most this much scaled time, so a stall does not run a burst of fixed steps.
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
    bool inFixedTimeStep = false;

    // Double-precision clocks behind the float fields, so long runs do not drift.
    double timeD = 0.0;
    double unscaledTimeD = 0.0;
    double fixedTimeD = 0.0;
};

} // namespace vh
