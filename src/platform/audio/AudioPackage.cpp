#include "platform/audio/AudioPackage.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundSynth.h"

namespace vh {

void AudioPackage::RegisterStandardItems() {
    for (std::string_view name : SoundSynth::EffectNames())
        Register(std::string(name), SoundSynth::Make(name));
    // The level's named items, voiced by the synthesised effects.
    const std::pair<const char*, const char*> aliases[] = {
        {"Victory", "victory"},    {"Lose", "lose"},     {"NewWave", "new_wave"},
        {"CreepEnd", "life_lost"}, {"Buiding", "build"}, {"UpgradeTower", "upgrade"},
        {"Sell", "coin"},
    };
    for (auto [item, effect] : aliases)
        Register(item, Find(effect)->clip);
}

void AudioPackage::Register(std::string name, std::shared_ptr<const AudioClip> clip, float volume) {
    items_.insert_or_assign(std::move(name), Item{std::move(clip), volume});
}

const AudioPackage::Item* AudioPackage::Find(std::string_view name) const {
    auto it = items_.find(name);
    return it != items_.end() ? &it->second : nullptr;
}

AudioSource* AudioPackage::PlayAt(World& world, std::string_view name, Vector3 position, float volume) const {
    const Item* item = Find(name);
    if (!item || !item->clip) {
        Log::Warning("No sound item named '" + std::string(name) + "'");
        return nullptr;
    }
    SceneObject* holder = world.CreateObject("One shot audio (" + std::string(name) + ")");
    holder->transform().SetPosition(position);
    auto* source = holder->AddComponent<AudioSource>();
    source->clip = item->clip;
    // Sounds of the scene fade with distance: a tower across the map is quieter than one by the camera.
    source->spatial = true;
    source->SetVolume(item->volume * volume);
    source->Play();
    // Gone once the clip has played, in game time like isPlaying.
    world.Destroy(holder, item->clip->length());
    return source;
}

} // namespace vh
