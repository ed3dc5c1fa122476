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

namespace {

constexpr std::string_view kHolderPrefix = "One shot audio (";

void NameHolder(std::string& out, std::string_view item) {
    out.assign(kHolderPrefix);
    out.append(item);
    out.push_back(')');
}

} // namespace

AudioSource* AudioPackage::PlayAt(World& world, std::string_view name, Vector3 position, float volume) {
    const Item* item = Find(name);
    if (!item || !item->clip) {
        Log::Warning("No sound item named '" + std::string(name) + "'");
        return nullptr;
    }
    AudioSource* source = nullptr;
    // A sleeper of another world (the package moved with its system) or one destroyed with its scene is
    // dropped.
    while (!idle_.empty() && !source) {
        AudioSource* s = idle_.back().Get();
        idle_.pop_back();
        if (s && &s->world() == &world && !s->sceneObject().IsDestroyRequested())
            source = s;
    }
    if (source) {
        SceneObject& holder = source->sceneObject();
        NameHolder(holder.name, name);
        holder.transform().SetPosition(position);
        holder.SetActive(true);
    } else {
        std::string holderName;
        // Room for most item names, so a later sound's name fits in place.
        holderName.reserve(48);
        NameHolder(holderName, name);
        SceneObject* holder = world.CreateObject(std::move(holderName));
        holder->transform().SetPosition(position);
        source = holder->AddComponent<AudioSource>();
    }
    source->clip = item->clip;
    source->loop = false;
    // Sounds of the scene fade with distance: a tower across the map is quieter than one by the camera.
    source->spatial = true;
    source->SetVolume(item->volume * volume);
    source->Play();
    // Asleep once the clip has played, in game time like isPlaying.
    busy_.emplace_back(source);
    ++played_;
    return source;
}

void AudioPackage::RetireFinished() {
    for (size_t i = 0; i < busy_.size();) {
        AudioSource* s = busy_[i].Get();
        if (s && s->isPlaying() && s->enabled() && s->sceneObject().activeSelf()) {
            ++i;
            continue;
        }
        if (s && !s->sceneObject().IsDestroyRequested()) {
            s->sceneObject().SetActive(false);
            idle_.push_back(std::move(busy_[i]));
        }
        busy_[i] = std::move(busy_.back());
        busy_.pop_back();
    }
}

} // namespace vh
