#include "platform/audio/AudioListener.h"

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <vector>

namespace vh {

float AudioListener::volume(World& world) {
    return AudioSystem::Of(world).listenerVolume();
}

void AudioListener::SetVolume(World& world, float volume) {
    AudioSystem::Of(world).SetListenerVolume(volume);
}

namespace {

// Every woken listener still alive, in every world: one or two, where the world holds thousands of objects.
std::vector<AudioListener*>& WokenListeners() {
    // Never freed: a component destroyed after the program's statics still finds it.
    static auto* listeners = new std::vector<AudioListener*>;
    return *listeners;
}

// As the scene walk sees it: objects of scenes outside the scene list (content templates, a scene being built)
// are not heard from.
bool IsCandidate(const World& world, const AudioListener& listener) {
    if (!listener.isActiveAndEnabled())
        return false;
    return world.IsListed(listener.sceneObject().scene());
}

} // namespace

AudioListener::~AudioListener() {
    std::erase(WokenListeners(), this);
}

void AudioListener::Register() {
    auto& listeners = WokenListeners();
    if (std::find(listeners.begin(), listeners.end(), this) == listeners.end())
        listeners.push_back(this);
}

void AudioListener::Awake() {
    Register();
}

void AudioListener::OnEnable() {
    Register();
}

AudioListener* AudioListener::main(const World& world) {
    // Asked by every sound played. The one woken listener of this world is the answer; with several, scene
    // order decides, which only the walk knows.
    AudioListener* only = nullptr;
    for (AudioListener* listener : WokenListeners()) {
        if (&listener->world() != &world || !IsCandidate(world, *listener))
            continue;
        if (only)
            return world.FindFirstComponent<AudioListener>(
                [&world](const AudioListener& l) { return IsCandidate(world, l); });
        only = listener;
    }
    return only;
}

} // namespace vh
