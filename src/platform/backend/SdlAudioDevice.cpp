/*
 * Plays clips through SDL_mixer and hands back integer voice ids that later calls use to stop a
 * play or change its volume. Play tries a clip's MIDI file on the one music stream first, and
 * otherwise converts the samples into a cached chunk and starts it on a free channel. A capture
 * device takes the same path but stays paused between Advance calls, while PostMix gathers the
 * mixed samples on the audio thread. Both threads share the capture counters under captureMutex_,
 * which must be taken after SDL's device lock, not before it.
 */
#include "platform/backend/SdlAudioDevice.h"

#include "platform/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <algorithm>
#include <cstring>

namespace vh {

namespace {
// Sizes both the mixer's channels and plays_, and has to fit the low 8 bits of a voice id.
constexpr int kChannels = 32;

// Debian's General MIDI sound fonts, smallest first; SDL_SOUNDFONTS overrides them.
std::string FindSoundFont() {
    // A value set in the environment is returned as it is, without testing that the file exists.
    if (const char* set = SDL_getenv("SDL_SOUNDFONTS"); set && *set)
        return set;
    const char* candidates[] = {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/soundfonts/default.sf2"};
    for (const char* path : candidates) {
        // Opening the file is the test that it can be read; the first path that opens wins.
        if (SDL_RWops* f = SDL_RWFromFile(path, "rb")) {
            SDL_RWclose(f);
            return path;
        }
    }
    // With an empty result Play skips music files and uses the clip's own samples.
    return {};
}

} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open() {
    // At 44100 Hz, 1024 frames are about 23 ms of sound for each mix.
    return OpenWith(1024);
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::OpenCapture(Music music) {
    // The disk driver writes what it mixes to a file; the delay of 0 lets it mix as fast as asked.
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    // These are set before OpenWith because SDL reads them when audio starts. The file output can
    // be thrown away, since PostMix keeps the samples in memory.
    SDL_setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);
    // Shorter mixes than in Open, so Advance runs less far past the frames it was asked for.
    auto d = OpenWith(256);
    if (!d)
        return nullptr;
    // Play looks at this string, so clearing it is enough to send every clip down the sample path.
    if (music == Music::Rendition)
        d->soundFont_.clear();
    // The mixer keeps its device id to itself; a capture runs alone in its process, so the one open output
    // device is the mixer's.
    for (SDL_AudioDeviceID id = 2; id < 64 && !d->captureDevice_; ++id) {
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            d->captureDevice_ = id;
    }
    if (!d->captureDevice_) {
        Log::Warning("The capture device cannot be found");
        // Dropping d runs its destructor, which closes the mixer again.
        return nullptr;
    }
    {
        std::lock_guard lock(d->captureMutex_);
        d->capture_ = true;
    }
    Mix_SetPostMix(&SdlAudioDevice::PostMix, d.get());
    // Nothing is mixed before the first Advance; what was mixed until now held no sound yet.
    SDL_PauseAudioDevice(d->captureDevice_, 1);
    return d;
}

void SdlAudioDevice::PostMix(void* self, uint8_t* stream, int bytes) {
    // On the audio thread, holding the device lock: the pause below takes effect before the next mix.
    auto* d = static_cast<SdlAudioDevice*>(self);
    std::lock_guard lock(d->captureMutex_);
    if (!d->capture_)
        return;
    // While both counters are still 0 nothing is kept, so a mix that runs before the first Advance
    // leaves no samples.
    if (d->capturedFrames_ < d->targetFrames_) {
        const auto* samples = reinterpret_cast<const int16_t*>(stream);
        size_t count = static_cast<size_t>(bytes) / sizeof(int16_t);
        d->captured_.insert(d->captured_.end(), samples, samples + count);
        // A stereo mix of 1024 bytes is 512 samples, which counts as 256 frames.
        d->capturedFrames_ += static_cast<int64_t>(count) / std::max(d->channels_, 1);
    }
    if (d->capturedFrames_ >= d->targetFrames_) {
        SDL_PauseAudioDevice(d->captureDevice_, 1);
        d->captureDone_.notify_all();
    }
}

void SdlAudioDevice::Advance(int frames) {
    // Without a capture running, PostMix never raises the counter and the wait below would not
    // end.
    if (!capture_)
        return;
    {
        std::lock_guard lock(captureMutex_);
        // Targets add up, so surplus frames count towards the next call. With mixes of 256 frames,
        // Advance(735) keeps 768; a following Advance(30) wants 765 in total and returns at once.
        targetFrames_ += frames;
        if (capturedFrames_ >= targetFrames_)
            return;
    }
    // Unpaused without our lock held: the audio thread takes the device lock first, then ours.
    SDL_PauseAudioDevice(captureDevice_, 0);
    std::unique_lock lock(captureMutex_);
    // The predicate is tested before sleeping, so a notification sent before this point is not
    // lost.
    captureDone_.wait(lock, [this] { return capturedFrames_ >= targetFrames_; });
}

std::vector<int16_t> SdlAudioDevice::Captured() {
    // The copy is made under the lock because the audio thread may be appending.
    std::lock_guard lock(captureMutex_);
    return captured_;
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::OpenWith(int chunkFrames) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No sound device: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, chunkFrames) != 0) {
        Log::Info(std::string("No sound device: ") + Mix_GetError());
        // Undoes the successful init above, as no object exists yet whose destructor would do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    // ChunkFor converts clips to the format, channel count and rate reported here.
    Mix_QuerySpec(&d->frequency_, &d->format_, &d->channels_);
    Mix_AllocateChannels(kChannels);
    d->plays_.assign(kChannels, 0);
    d->soundFont_ = FindSoundFont();
    if (!d->soundFont_.empty())
        Mix_SetSoundFonts(d->soundFont_.c_str());
    return d;
}

SdlAudioDevice::~SdlAudioDevice() {
    {
        // The lock is released before the mixer calls below: they take the device lock, and
        // PostMix takes ours while holding that one.
        std::lock_guard lock(captureMutex_);
        capture_ = false;
    }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    for (auto& [path, music] : music_)
        Mix_FreeMusic(music);
    // Channels are halted before their chunks are freed, and everything is freed before the mixer
    // closes.
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_)
        Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClip& clip) {
    // The address alone does not identify a clip, so the sample buffer and its size must match too
    // before the cached chunk is reused.
    auto it = chunks_.find(&clip);
    if (it != chunks_.end() && it->second.source == clip.samples.data() && it->second.sourceSize == clip.samples.size())
        return it->second.chunk;
    if (it != chunks_.end()) {
        // Another clip now lives at this address; the old chunk must not be playing any more.
        for (int ch = 0; ch < kChannels; ++ch) {
            if (Mix_GetChunk(ch) == it->second.chunk)
                Mix_HaltChannel(ch);
        }
        Mix_FreeChunk(it->second.chunk);
        chunks_.erase(it);
    }
    if (clip.samples.empty())
        return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format_, static_cast<Uint8>(channels_), frequency_) <
        0) {
        Log::Warning(std::string("Sound '") + clip.name + "' cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    Converted c;
    c.source = clip.samples.data();
    c.sourceSize = clip.samples.size();
    size_t inBytes = clip.samples.size() * sizeof(int16_t);
    // The conversion works in place and needs room for its largest stage: 1000 bytes with a
    // len_mult of 2 take a buffer of 2000.
    c.bytes.resize(inBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(c.bytes.data(), clip.samples.data(), inBytes);
    cvt.len = static_cast<int>(inBytes);
    cvt.buf = c.bytes.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Warning(std::string("Sound '") + clip.name + "' cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    // Trimmed to the converted length before the chunk is made, because the chunk points into this
    // buffer instead of copying it.
    c.bytes.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
    if (!c.chunk)
        return nullptr;
    Mix_Chunk* chunk = c.chunk;
    // Moving the vector keeps its heap buffer, so the chunk's pointer stays valid inside the map.
    chunks_[&clip] = std::move(c);
    return chunk;
}

int SdlAudioDevice::PlayMusic(const AudioClip& clip, float volume, bool loop) {
    auto it = music_.find(clip.midiFile);
    if (it == music_.end()) {
        // A file that could not be opened once is not tried again: it plays as its rendition from then on.
        if (refusedMusic_.count(clip.midiFile))
            return -1;
        Mix_Music* music = Mix_LoadMUS(clip.midiFile.c_str());
        if (!music) {
            refusedMusic_.insert(clip.midiFile);
            Log::Warning("Music '" + clip.name + "' plays as its own rendition: " + Mix_GetError());
            return -1;
        }
        // The loaded music stays cached by path until the device is destroyed.
        it = music_.emplace(clip.midiFile, music).first;
    }
    // Here 1 means play once, whereas Mix_PlayChannel counts extra repeats and takes 0 for that. A
    // failure here is not remembered, so the file is tried again next time.
    if (Mix_PlayMusic(it->second, loop ? -1 : 1) != 0) {
        Log::Warning("Music '" + clip.name + "' plays as its own rendition: " + Mix_GetError());
        return -1;
    }
    Mix_VolumeMusic(static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // The count wraps to 0 after 65535 to stay within the low 16 bits of the voice id.
    musicPlays_ = (musicPlays_ + 1) & 0xffff;
    return kMusicVoice | musicPlays_;
}

int SdlAudioDevice::Play(const AudioClip& clip, float volume, bool loop) {
    if (!clip.midiFile.empty()) {
        if (!soundFont_.empty()) {
            int voice = PlayMusic(clip, volume, loop);
            // A negative voice means the file did not start, and the clip falls through to its
            // samples.
            if (voice >= 0)
                return voice;
        } else if (!warnedNoFont_) {
            warnedNoFont_ = true;
            Log::Info("No General MIDI sound font installed; the music plays as the game's own rendition");
        }
    }
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk)
        return -1;
    // The -1 asks for the first free channel; when all are busy the call fails and the clip is not
    // played.
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels)
        return -1;
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // The third play on channel 5 gives (3 << 8) | 5 = 773. The mask keeps the shifted number from
    // turning negative.
    int generation = ++plays_[static_cast<size_t>(ch)] & 0x7fffff;
    return (generation << 8) | ch;
}

void SdlAudioDevice::Stop(int voice) {
    if (voice >= 0 && (voice & kMusicVoice)) {
        // Only the newest music voice matches, so an old id cannot halt the track that replaced
        // it.
        if ((voice & 0xffff) == musicPlays_)
            Mix_HaltMusic();
        return;
    }
    int ch = Channel(voice);
    // The range tests come first because they guard the index into plays_. Voice 773 acts on
    // channel 5 only while that channel's count is still 3.
    if (voice < 0 || ch >= kChannels || (plays_[static_cast<size_t>(ch)] & 0x7fffff) != (voice >> 8))
        return;
    Mix_HaltChannel(ch);
}

void SdlAudioDevice::SetVolume(int voice, float volume) {
    if (voice >= 0 && (voice & kMusicVoice)) {
        if ((voice & 0xffff) == musicPlays_)
            Mix_VolumeMusic(static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        return;
    }
    int ch = Channel(voice);
    // Same staleness test as in Stop, so an old id cannot change the volume of a newer sound.
    if (voice < 0 || ch >= kChannels || (plays_[static_cast<size_t>(ch)] & 0x7fffff) != (voice >> 8))
        return;
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void SdlAudioDevice::SetPaused(bool paused) {
    if (paused) {
        // Channels and the music stream are paused separately, as the mixer's channel calls do not
        // reach music.
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

} // namespace vh
