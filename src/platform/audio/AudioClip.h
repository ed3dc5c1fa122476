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
    // Music from a MIDI file: a device with a sound font plays the file; `samples` are its own rendition, which
    // is only made when a device has to play it (nobody hears music without a device).
    std::string midiFile;
    // Sample frames the clip lasts, known before its rendition is made; 0 for a clip that is its samples.
    size_t lengthFrames = 0;

    size_t frames() const { return samples.size() > lengthFrames ? samples.size() : lengthFrames; }
    // Seconds.
    float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f; }
    // Music whose samples are still to be made.
    bool AwaitsRendition() const { return !midiFile.empty() && samples.empty() && lengthFrames > 0; }
};

} // namespace vh
