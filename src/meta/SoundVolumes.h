// The two volumes the menus set (effects and music, 0 to 1), kept for the run and handed to the audio side.
#pragma once

#include <functional>

namespace vh {

class SoundVolumes {
public:
    static void SetSFXVolume(float volume);
    static void SetMusicVolume(float volume);
    static float sfxVolume() { return sfx_; }
    static float musicVolume() { return music_; }
    // Where the volumes go; the default scales the current world's listener by the louder of the two.
    static inline std::function<void(float sfx, float music)> apply;

private:
    static void Apply();
    static inline float sfx_ = 1.0f;
    static inline float music_ = 1.0f;
};

} // namespace vh
