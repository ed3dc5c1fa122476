/*
 * Clamps each volume to the range 0 to 1 and hands both on at each set, to the apply hook if one
 * is set.
 */
#include "meta/SoundVolumes.h"

#include "platform/Mathf.h"
#include "platform/World.h"
#include "platform/audio/AudioListener.h"

#include <algorithm>

namespace vh {

void SoundVolumes::SetSFXVolume(float volume) {
    sfx_ = Mathf::Clamp01(volume);
    Apply();
}

void SoundVolumes::SetMusicVolume(float volume) {
    music_ = Mathf::Clamp01(volume);
    Apply();
}

void SoundVolumes::Apply() {
    if (apply) {
        apply(sfx_, music_);
        return;
    }
    // One listener volume serves both: effects 0.3 and music 0.8 give 0.8.
    if (World* world = World::Current())
        AudioListener::SetVolume(*world, std::max(sfx_, music_));
}

} // namespace vh
