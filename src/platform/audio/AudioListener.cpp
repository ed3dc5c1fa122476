#include "platform/audio/AudioListener.h"

#include "platform/World.h"
#include "platform/audio/AudioSystem.h"

namespace vh {

float AudioListener::volume(World& world) {
    return AudioSystem::Of(world).listenerVolume();
}

void AudioListener::SetVolume(World& world, float volume) {
    AudioSystem::Of(world).SetListenerVolume(volume);
}

AudioListener* AudioListener::main(const World& world) {
    for (AudioListener* l : world.FindObjectsOfType<AudioListener>()) {
        if (l->enabled())
            return l;
    }
    return nullptr;
}

} // namespace vh
