// The sound state of one world: the device (none when headless), the listener volume, the sources that are
// playing on the device and the named sound items of the audio package.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/World.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioPackage.h"
#include "platform/audio/MidiFile.h"

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class AudioSource;

class AudioSystem final : public WorldSystem {
public:
    // The world's audio system, created (silent, with the standard sound items) on first use.
    static AudioSystem& Of(World& world);

    // Hands the system a device; the caller keeps none. Null makes it silent again.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice* device() const { return device_.get(); }

    float listenerVolume() const { return listenerVolume_; }
    // Clamped to [0, 1]; every playing source follows at once.
    void SetListenerVolume(float volume);
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    AudioPackage& package() { return package_; }

    // The package's one-shot holders whose clip has played go to sleep.
    void OnEndOfFrame(World&) override { package_.RetireFinished(); }

    // The recipes of <content>/sounds/*.json join the package under their names, once per world; a broken
    // file is refused whole with its file and field named, and the built-in sounds stay.
    ErrorOr<void> LoadSoundContent(const std::filesystem::path& contentDirectory);
    bool soundContentLoaded() const { return soundContentLoaded_; }
    // The music track <content>/music/<name>.mid, read once per world. Its rendition is made only for a device
    // that cannot play the file itself: without a device nobody hears it, and a device with a sound font plays
    // the file. A device that needs it gets it rendered on a worker thread from the load on, so that only the
    // first track to play waits for its own.
    ErrorOr<std::shared_ptr<const AudioClip>> MusicClip(const std::filesystem::path& contentDirectory,
                                                        std::string_view name);
    // Makes the rendition of a music clip of this world now if it has none yet (waiting for the worker that
    // makes it); any other clip is left as it is.
    void VoiceMusic(const AudioClip& clip);
    // Music renditions made so far, on this thread or a worker (for tests and the load figures).
    int musicRenditions() const { return musicRenditions_; }

    // Kept by the sources while they play, so volume changes reach them.
    void AddPlaying(AudioSource* source);
    void RemovePlaying(AudioSource* source);
    const std::vector<AudioSource*>& playing() const { return playing_; }

private:
    std::unique_ptr<AudioDevice> device_;
    float listenerVolume_ = 1.0f;
    bool paused_ = false;
    AudioPackage package_;
    bool soundContentLoaded_ = false;
    struct Track {
        std::shared_ptr<AudioClip> clip;
        MidiSong song;
        std::future<std::vector<int16_t>> rendering;
    };
    std::map<std::string, Track, std::less<>> music_;
    int musicRenditions_ = 0;
    std::vector<AudioSource*> playing_;
};

} // namespace vh
