// Standard MIDI files: the notes of a song read into seconds, and a small synthesiser that voices them when
// no General MIDI sound font is installed for the device to play the file itself.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

struct MidiNote {
    float start = 0.0f;
    float duration = 0.0f;
    int channel = 0;
    int key = 60;
    int velocity = 100;
    // The channel's program when the note started (General MIDI numbering from 0).
    int program = 0;
};

struct MidiSong {
    std::vector<MidiNote> notes;
    // Seconds to the last event of any track.
    float length = 0.0f;
};

namespace Midi {

// Format 0 or 1 with tempo changes; `fileName` is only used in error messages.
ErrorOr<MidiSong> Parse(const std::vector<uint8_t>& bytes, std::string_view fileName);
ErrorOr<MidiSong> Load(const std::filesystem::path& file);

// The synthesised rendition: drums on channel 10, bass, pads and leads by program family.
std::vector<int16_t> Render(const MidiSong& song, int sampleRate = AudioClip::kSampleRate);
// Sample frames of the rendition: the song and half a second of release.
size_t RenditionFrames(const MidiSong& song, int sampleRate = AudioClip::kSampleRate);

// A music clip for the file: the rendition as samples, and the file's path so that a device with a sound
// font plays the file itself.
ErrorOr<std::shared_ptr<AudioClip>> LoadClip(const std::filesystem::path& file);
// The same clip without its samples (`lengthFrames` says how long it lasts); `song` receives the notes for
// a rendition made later.
ErrorOr<std::shared_ptr<AudioClip>> LoadUnvoicedClip(const std::filesystem::path& file, MidiSong& song);

} // namespace Midi

} // namespace vh
