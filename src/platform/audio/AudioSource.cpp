/*
 * Plays one clip for a component and judges from the world's clock whether it is still sounding.
 * Play takes a voice when there is a device and joins the system's list of playing sources;
 * ReleaseVoice undoes both, and Play, Stop, OnDisable and the destructor all go through it. The
 * volume sent to the device is worked out afresh at each Play and RefreshVolume.
 */
#include "platform/audio/AudioSource.h"

#include "platform/World.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

namespace vh {

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    RefreshVolume();
}

float AudioSource::EffectiveVolume() const {
    float listener = ignoreListenerVolume ? 1.0f : AudioSystem::Of(world()).listenerVolume();
    return volume_ * listener * DistanceGain();
}

float AudioSource::DistanceGain() const {
    if (!spatial)
        return 1.0f;
    AudioListener* listener = AudioListener::main(world());
    if (!listener)
        return 1.0f;
    float d = Vector3::Distance(listener->transform().position(), transform().position());
    float near = std::max(minDistance, 0.01f);
    if (d <= near)
        return 1.0f;
    // With minDistance 8 and rolloff 1, a listener 24 away hears 8 / (8 + 16), a third of the
    // volume.
    return near / (near + std::max(rolloff, 0.0f) * (d - near));
}

void AudioSource::RefreshVolume() {
    if (voice_ < 0)
        return;
    if (AudioDevice* device = AudioSystem::Of(world()).device())
        device->SetVolume(voice_, EffectiveVolume());
}

void AudioSource::Play() {
    // The old voice goes first: voice_ is overwritten below, and after that nothing could stop it.
    ReleaseVoice();
    playing_ = false;
    if (!clip)
        return;
    playing_ = true;
    startTime_ = Clock();
    AudioSystem& audio = AudioSystem::Of(world());
    if (AudioDevice* device = audio.device()) {
        const bool fileAlone = device->PlaysMusicFiles();
        if (!fileAlone)
            audio.VoiceMusic(*clip);
        voice_ = device->Play(*clip, EffectiveVolume(), loop);
        // A file the device could not play after all is heard as the rendition.
        if (voice_ < 0 && fileAlone && clip->AwaitsRendition()) {
            audio.VoiceMusic(*clip);
            voice_ = device->Play(*clip, EffectiveVolume(), loop);
        }
    }
    audio.AddPlaying(this);
    tracked_ = true;
}

void AudioSource::Stop() {
    ReleaseVoice();
    playing_ = false;
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip)
        return false;
    if (loop)
        return true;
    // Nothing resets playing_ when a clip runs out; this comparison alone ends it, so voice and
    // list entry stay until Play, Stop or destruction.
    return Clock() - startTime_ < static_cast<double>(clip->length());
}

float AudioSource::time() const {
    if (!playing_ || !clip)
        return 0.0f;
    float t = static_cast<float>(Clock() - startTime_);
    float len = clip->length();
    if (loop && len > 0.0f)
        return std::fmod(t, len);
    return std::min(t, len);
}

double AudioSource::Clock() const {
    return realTime ? world().time.unscaledTimeD : world().time.timeD;
}

void AudioSource::ReleaseVoice() {
    if (voice_ >= 0) {
        if (AudioDevice* device = AudioSystem::Of(world()).device())
            device->Stop(voice_);
        voice_ = -1;
    }
    // The system keeps raw pointers, so a source must leave its list before it is destroyed.
    if (tracked_) {
        AudioSystem::Of(world()).RemovePlaying(this);
        tracked_ = false;
    }
}

void AudioSource::Awake() {
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    // A source on a deactivated object falls silent, as a pooled effect returned to its pool should.
    Stop();
}

AudioSource::~AudioSource() {
    if (tracked_ || voice_ >= 0)
        ReleaseVoice();
}

} // namespace vh
