/*
 * Gives a world its sound system on first request and passes volume and pause changes on to the
 * device and the playing sources. Sound recipes are rendered straight into the package, while a
 * music track is parsed first and gets its samples later, from a worker or inside VoiceMusic. Each
 * track keeps its clip, its notes and any pending rendition together, and callers share that clip,
 * so samples filled in later reach them too.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/assets/Resources.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MidiFile.h"
#include "platform/audio/SoundSynth.h"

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
    // Pausing may have happened while there was no device, so a new one is told the current state.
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

ErrorOr<void> AudioSystem::LoadSoundContent(const std::filesystem::path& contentDirectory) {
    if (soundContentLoaded_)
        return {};
    soundContentLoaded_ = true;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With an error code passed in, a missing folder yields no entries instead of throwing, and
    // the load succeeds with no sounds added.
    for (const auto& entry : std::filesystem::directory_iterator(contentDirectory / "sounds", ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json")
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting fixes the order in which sounds are registered.
    std::sort(files.begin(), files.end());
    // Every file is checked before any sound joins, so a broken one changes nothing.
    std::vector<SoundRecipe> recipes;
    for (const auto& file : files) {
        auto loaded = SoundSynth::LoadRecipes(file);
        if (loaded.IsError())
            return loaded.GetError();
        for (SoundRecipe& r : loaded.Value())
            recipes.push_back(std::move(r));
    }
    for (const SoundRecipe& r : recipes)
        package_.Register(r.name, SoundSynth::Render(r), r.volume);
    return {};
}

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// The browser build has no threads: a thread's rendition would never come, and the first track to play would
// wait for it for ever. The track is rendered when it first plays instead.
constexpr std::launch kRenderLaunch = std::launch::deferred;
#else
constexpr std::launch kRenderLaunch = std::launch::async;
#endif
} // namespace

ErrorOr<std::shared_ptr<const AudioClip>> AudioSystem::MusicClip(const std::filesystem::path& contentDirectory,
                                                                 std::string_view name) {
    if (auto it = music_.find(name); it != music_.end())
        return std::shared_ptr<const AudioClip>(it->second.clip);
    if (auto valid = ValidateContentPath(name); valid.IsError())
        return valid.GetError();
    Track track;
    auto clip = Midi::LoadUnvoicedClip(contentDirectory / "music" / (std::string(name) + ".mid"), track.song);
    if (clip.IsError())
        return clip.GetError();
    track.clip = clip.Value();
    if (device_ && !device_->PlaysMusicFiles()) {
        ++musicRenditions_;
        // The worker gets its own copy of the song, because the track is moved into the map while
        // it may still be running.
        track.rendering = std::async(kRenderLaunch, [song = track.song] { return Midi::Render(song); });
    }
    // Taken before the move below, which leaves track.clip empty.
    std::shared_ptr<const AudioClip> shared = track.clip;
    music_.emplace(std::string(name), std::move(track));
    return shared;
}

void AudioSystem::VoiceMusic(const AudioClip& clip) {
    if (!clip.AwaitsRendition())
        return;
    for (auto& [name, track] : music_) {
        if (track.clip.get() != &clip)
            continue;
        if (track.rendering.valid()) {
            // get() waits for the worker, or runs a deferred rendition here, and can be called
            // only once per future. This rendition was counted at its launch, so only the other
            // branch counts.
            track.clip->samples = track.rendering.get();
        } else {
            ++musicRenditions_;
            track.clip->samples = Midi::Render(track.song);
        }
        return;
    }
}

} // namespace vh
