// A sound held in memory: mono 16-bit samples at a fixed rate, made by the synthesiser or loaded content.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vh {

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string clipName, std::vector<int16_t> pcm, int rate = kSampleRate)
        : name(std::move(clipName)), samples(std::move(pcm)), sampleRate(rate) {}

    std::string name;
    std::vector<int16_t> samples;
    int sampleRate;
    // Music from a MIDI file: a device with a sound font plays the file; `samples` are its own rendition.
    std::string midiFile;

    // Seconds.
    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

} // namespace vh
