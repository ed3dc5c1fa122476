#include "platform/audio/AudioListener.h"

#include "platform/SceneObject.h"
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
    // The first enabled one in scene order, found without collecting them all: every sound played asks.
    AudioListener* found = nullptr;
    world.ForEachObject(
        [&found](SceneObject& o) {
            if (found)
                return;
            o.ForEachComponent<AudioListener>([&found](AudioListener& l) {
                if (!found && l.enabled())
                    found = &l;
            });
        },
        false);
    return found;
}

} // namespace vh
