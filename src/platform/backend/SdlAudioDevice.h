// Sound through SDL2_mixer: each clip becomes a chunk in the device's format once, each play a channel.
#pragma once

#include "platform/audio/AudioDevice.h"

#include <map>
#include <memory>
#include <vector>

struct Mix_Chunk;

namespace vh {

class SdlAudioDevice final : public AudioDevice {
public:
    // Null (and a log line) when there is no sound device; the game then plays silently.
    static std::unique_ptr<SdlAudioDevice> Open();
    ~SdlAudioDevice() override;

    int Play(const AudioClip& clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    void SetPaused(bool paused) override;

private:
    SdlAudioDevice() = default;
    struct Converted {
        const int16_t* source = nullptr; // identifies the clip's sample buffer
        size_t sourceSize = 0;
        std::vector<uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    // A voice id carries its channel and how many plays that channel had, so a stale id stops nothing.
    static int Channel(int voice) { return voice & 0xff; }

    int frequency_ = 44100;
    unsigned short format_ = 0;
    int channels_ = 2;
    std::map<const AudioClip*, Converted> chunks_;
    std::vector<int> plays_;
};

} // namespace vh
