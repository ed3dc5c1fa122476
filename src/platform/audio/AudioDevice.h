// What the audio components need of a sound device. The backend provides one over SDL2_mixer; without a
// device the components keep the same state and play nothing.
#pragma once

#include "platform/audio/AudioClip.h"

namespace vh {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts the clip; returns a voice id, or -1 when nothing could play (no free channel).
    virtual int Play(const AudioClip& clip, float volume, bool loop) = 0;
    // A voice that already ended (its channel reused since) is left alone.
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    // Pauses every voice while the game window is not in front.
    virtual void SetPaused(bool paused) = 0;
    // A device that plays a music clip's MIDI file itself needs no rendition of it.
    virtual bool PlaysMusicFiles() const { return false; }
};

} // namespace vh
