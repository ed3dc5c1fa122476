// The sound state of one world: the device (none when headless), the listener volume, the sources that are
// playing on the device and the named sound items of the audio package.
#pragma once

#include "platform/World.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioPackage.h"

#include <memory>
#include <vector>

namespace vh {

class AudioSource;

class AudioSystem final : public WorldSystem {
public:
    // The world's audio system, created (silent, with the standard sound items) on first use.
    static AudioSystem& Of(World& world);

    // Hands the system a device; the caller keeps none. Null makes it silent again.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice* device() const { return device_.get(); }

    float listenerVolume() const { return listenerVolume_; }
    // Clamped to [0, 1]; every playing source follows at once.
    void SetListenerVolume(float volume);
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    AudioPackage& package() { return package_; }

    // Kept by the sources while they play, so volume changes reach them.
    void AddPlaying(AudioSource* source);
    void RemovePlaying(AudioSource* source);
    const std::vector<AudioSource*>& playing() const { return playing_; }

private:
    std::unique_ptr<AudioDevice> device_;
    float listenerVolume_ = 1.0f;
    bool paused_ = false;
    AudioPackage package_;
    std::vector<AudioSource*> playing_;
};

} // namespace vh
