// Plays a clip. `isPlaying` follows the clip's length in game time, with or without a sound device, so
// headless runs see the same state as the windowed game.
#pragma once

#include "platform/Component.h"
#include "platform/audio/AudioClip.h"

#include <memory>

namespace vh {

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    // The music source plays at its own volume, whatever the listener's.
    bool ignoreListenerVolume = false;
    // A spatial source fades with its distance from the listener: full within minDistance, then
    // minDistance / (minDistance + rolloff * (distance - minDistance)).
    bool spatial = false;
    // Music keeps real time: fast forward and pause must not end a track early or hold it.
    bool realTime = false;
    float minDistance = 8.0f;
    float rolloff = 1.0f;

    float volume() const { return volume_; }
    // Clamped to [0, 1].
    void SetVolume(float v);

    // Restarts the clip from its beginning; without a clip nothing plays.
    void Play();
    void Stop();
    bool isPlaying() const;
    // Game seconds since Play (wrapping for a looping clip).
    float time() const;

    // Volume sent to the device: own volume times the listener's unless ignored, times the distance gain.
    float EffectiveVolume() const;
    // 1 for a source that is not spatial or when the scene has no listener.
    float DistanceGain() const;
    void RefreshVolume();

    void Awake() override;
    void OnDisable() override;
    ~AudioSource() override;

private:
    void ReleaseVoice();
    double Clock() const;

    float volume_ = 1.0f;
    bool playing_ = false;
    double startTime_ = 0.0;
    int voice_ = -1;
    bool tracked_ = false;
};

} // namespace vh
