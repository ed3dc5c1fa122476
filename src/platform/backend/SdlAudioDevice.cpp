#include "platform/backend/SdlAudioDevice.h"

#include "platform/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <algorithm>
#include <cstring>

namespace vh {

namespace {
constexpr int kChannels = 32;
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No sound device: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Info(std::string("No sound device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    Mix_QuerySpec(&d->frequency_, &d->format_, &d->channels_);
    Mix_AllocateChannels(kChannels);
    d->plays_.assign(kChannels, 0);
    return d;
}

SdlAudioDevice::~SdlAudioDevice() {
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_)
        Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClip& clip) {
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
    c.bytes.resize(inBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(c.bytes.data(), clip.samples.data(), inBytes);
    cvt.len = static_cast<int>(inBytes);
    cvt.buf = c.bytes.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Warning(std::string("Sound '") + clip.name + "' cannot be converted: " + SDL_GetError());
        return nullptr;
    }
    c.bytes.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
    if (!c.chunk)
        return nullptr;
    Mix_Chunk* chunk = c.chunk;
    chunks_[&clip] = std::move(c);
    return chunk;
}

int SdlAudioDevice::Play(const AudioClip& clip, float volume, bool loop) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk)
        return -1;
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels)
        return -1;
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    int generation = ++plays_[static_cast<size_t>(ch)] & 0x7fffff;
    return (generation << 8) | ch;
}

void SdlAudioDevice::Stop(int voice) {
    int ch = Channel(voice);
    if (voice < 0 || ch >= kChannels || (plays_[static_cast<size_t>(ch)] & 0x7fffff) != (voice >> 8))
        return;
    Mix_HaltChannel(ch);
}

void SdlAudioDevice::SetVolume(int voice, float volume) {
    int ch = Channel(voice);
    if (voice < 0 || ch >= kChannels || (plays_[static_cast<size_t>(ch)] & 0x7fffff) != (voice >> 8))
        return;
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void SdlAudioDevice::SetPaused(bool paused) {
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

} // namespace vh
