// Sound through SDL2_mixer: each clip becomes a chunk in the device's format once, each play a channel.
#pragma once

#include "platform/audio/AudioDevice.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace vh {

class SdlAudioDevice final : public AudioDevice {
public:
    // Null (and a log line) when there is no sound device; the game then plays silently.
    static std::unique_ptr<SdlAudioDevice> Open();
    // A device on SDL's disk driver whose mixed output is kept in memory and advanced in step with the
    // game: nothing is mixed until Advance asks for it, so the same run always gives the same samples.
    // The sound-font synthesiser dithers and is not sample-exact from run to run; the game's own rendition
    // of the music is.
    enum class Music { SoundFont, Rendition };
    static std::unique_ptr<SdlAudioDevice> OpenCapture(Music music = Music::SoundFont);
    ~SdlAudioDevice() override;

    // Capture devices: mixes at least `frames` more sample frames and returns when they are kept.
    void Advance(int frames);
    // Interleaved stereo samples mixed so far (capture devices).
    std::vector<int16_t> Captured();
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // The General MIDI sound font music files play with; empty when none is installed.
    const std::string& soundFont() const { return soundFont_; }

    int Play(const AudioClip& clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    void SetPaused(bool paused) override;
    bool PlaysMusicFiles() const override { return !soundFont_.empty(); }

private:
    SdlAudioDevice() = default;
    static std::unique_ptr<SdlAudioDevice> OpenWith(int chunkFrames);
    static void PostMix(void* self, uint8_t* stream, int bytes);
    int PlayMusic(const AudioClip& clip, float volume, bool loop);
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

    // Music files play on the mixer's one music stream; its voice id has this bit set.
    static constexpr int kMusicVoice = 1 << 30;
    std::string soundFont_;
    std::map<std::string, _Mix_Music*> music_;
    std::set<std::string> refusedMusic_;
    int musicPlays_ = 0;
    bool warnedNoFont_ = false;

    bool capture_ = false;
    uint32_t captureDevice_ = 0;
    std::mutex captureMutex_;
    std::condition_variable captureDone_;
    std::vector<int16_t> captured_;
    int64_t capturedFrames_ = 0;
    int64_t targetFrames_ = 0;
};

} // namespace vh
