#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vh::SoundSynth {

namespace {

constexpr float kTwoPi = 6.28318530718f;

struct Voice {
    std::vector<float> buffer;
    explicit Voice(float seconds) : buffer(static_cast<size_t>(seconds * AudioClip::kSampleRate), 0.0f) {}

    // Adds a tone sweeping from f0 to f1 Hz between `start` and `start + dur`, with a short attack and an
    // exponential decay so it never clicks.
    void Tone(float start, float dur, float f0, float f1, float gain, float decay, bool square = false) {
        const float rate = AudioClip::kSampleRate;
        size_t first = static_cast<size_t>(start * rate);
        size_t count = static_cast<size_t>(dur * rate);
        float phase = 0.0f;
        for (size_t i = 0; i < count && first + i < buffer.size(); ++i) {
            float t = static_cast<float>(i) / rate;
            float f = f0 + (f1 - f0) * (t / dur);
            phase += kTwoPi * f / rate;
            float s = std::sin(phase);
            if (square)
                s = s > 0.0f ? 0.6f : -0.6f;
            float env = std::min(1.0f, t / 0.004f) * std::exp(-decay * t) * std::min(1.0f, (dur - t) / 0.01f);
            buffer[first + i] += s * env * gain;
        }
    }

    // Adds noise smoothed by a one-pole low-pass whose cut-off falls over time (a rumble).
    void Noise(float start, float dur, float gain, float decay, float smoothing) {
        const float rate = AudioClip::kSampleRate;
        size_t first = static_cast<size_t>(start * rate);
        size_t count = static_cast<size_t>(dur * rate);
        uint32_t seed = 0x9e3779b9u;
        float low = 0.0f;
        for (size_t i = 0; i < count && first + i < buffer.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            float t = static_cast<float>(i) / rate;
            float a = smoothing + (1.0f - smoothing) * std::exp(-6.0f * t);
            low += (white - low) * a;
            float env = std::min(1.0f, t / 0.003f) * std::exp(-decay * t) * std::min(1.0f, (dur - t) / 0.01f);
            buffer[first + i] += low * env * gain;
        }
    }

    std::vector<int16_t> Pcm() const {
        std::vector<int16_t> out(buffer.size());
        for (size_t i = 0; i < buffer.size(); ++i)
            out[i] = static_cast<int16_t>(std::clamp(buffer[i], -1.0f, 1.0f) * 32000.0f);
        return out;
    }
};

using Recipe = std::function<void(Voice&)>;

struct Effect {
    std::string_view name;
    float seconds;
    Recipe recipe;
};

const std::vector<Effect>& Effects() {
    static const std::vector<Effect> effects = {
        {"shoot", 0.16f, [](Voice& v) { v.Tone(0, 0.16f, 900, 260, 0.5f, 18, true); }},
        {"explosion", 0.7f,
         [](Voice& v) {
             v.Noise(0, 0.7f, 0.9f, 5, 0.05f);
             v.Tone(0, 0.5f, 90, 40, 0.4f, 6);
         }},
        {"build", 0.36f,
         [](Voice& v) {
             v.Tone(0, 0.12f, 440, 440, 0.35f, 12, true);
             v.Tone(0.12f, 0.12f, 550, 550, 0.35f, 12, true);
             v.Tone(0.24f, 0.12f, 660, 660, 0.35f, 12, true);
             v.Noise(0, 0.05f, 0.3f, 40, 0.5f);
         }},
        {"coin", 0.32f,
         [](Voice& v) {
             v.Tone(0, 0.08f, 988, 988, 0.4f, 4);
             v.Tone(0.08f, 0.24f, 1319, 1319, 0.4f, 9);
         }},
        {"life_lost", 0.5f, [](Voice& v) { v.Tone(0, 0.5f, 440, 200, 0.5f, 3, true); }},
        {"click", 0.05f, [](Voice& v) { v.Tone(0, 0.05f, 2000, 1500, 0.4f, 60); }},
        {"victory", 0.9f,
         [](Voice& v) {
             const float notes[] = {523, 659, 784, 1047};
             for (int i = 0; i < 4; ++i)
                 v.Tone(0.15f * static_cast<float>(i), i == 3 ? 0.45f : 0.15f, notes[i], notes[i], 0.35f, 3);
         }},
        {"lose", 0.9f,
         [](Voice& v) {
             const float notes[] = {392, 330, 262};
             for (int i = 0; i < 3; ++i)
                 v.Tone(0.25f * static_cast<float>(i), i == 2 ? 0.4f : 0.25f, notes[i], notes[i] * 0.97f, 0.4f, 2,
                        true);
         }},
        {"new_wave", 0.6f,
         [](Voice& v) {
             v.Tone(0, 0.6f, 220, 230, 0.35f, 2, true);
             v.Tone(0, 0.6f, 330, 345, 0.25f, 2);
         }},
        {"upgrade", 0.45f, [](Voice& v) { v.Tone(0, 0.45f, 400, 1200, 0.4f, 3); }},
    };
    return effects;
}

} // namespace

const std::vector<std::string_view>& EffectNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const Effect& e : Effects())
            out.push_back(e.name);
        return out;
    }();
    return names;
}

std::shared_ptr<AudioClip> Make(std::string_view name) {
    for (const Effect& e : Effects()) {
        if (e.name == name) {
            Voice v(e.seconds);
            e.recipe(v);
            return std::make_shared<AudioClip>(std::string(name), v.Pcm());
        }
    }
    return nullptr;
}

} // namespace vh::SoundSynth
