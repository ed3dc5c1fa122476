#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"

#include <algorithm>

namespace vh {

AudioSystem& AudioSystem::Of(World& world) {
    if (auto* existing = world.GetSystem<AudioSystem>())
        return *existing;
    auto& system = world.AddSystem<AudioSystem>();
    system.package_.RegisterStandardItems();
    return system;
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    device_ = std::move(device);
    if (device_)
        device_->SetPaused(paused_);
}

void AudioSystem::SetListenerVolume(float volume) {
    listenerVolume_ = std::clamp(volume, 0.0f, 1.0f);
    for (AudioSource* s : playing_)
        s->RefreshVolume();
}

void AudioSystem::SetPaused(bool paused) {
    paused_ = paused;
    if (device_)
        device_->SetPaused(paused);
}

void AudioSystem::AddPlaying(AudioSource* source) {
    if (std::find(playing_.begin(), playing_.end(), source) == playing_.end())
        playing_.push_back(source);
}

void AudioSystem::RemovePlaying(AudioSource* source) {
    std::erase(playing_, source);
}

} // namespace vh
