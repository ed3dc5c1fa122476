/*
 * Builds sound effects by adding enveloped waves and noise into a float buffer and converting the
 * sum to 16-bit samples. Make runs the function of a built-in effect on a Voice, and Render does
 * the same with the layers of a recipe read from JSON. ParseRecipes checks fields, durations and
 * frequencies before it returns anything, and Render leans on that, since Voice does not check its
 * arguments. A recipe's buffer is sized by seconds(), a built-in effect's by the length in its
 * table entry.
 */
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vh::SoundSynth {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Each call adds to what the buffer already holds, so layers may overlap and come in any order.
// Whatever runs past the buffer's end is dropped, so the length given at construction must cover
// the last layer.
struct Voice {
    std::vector<float> buffer;
    explicit Voice(float seconds) : buffer(static_cast<size_t>(seconds * AudioClip::kSampleRate), 0.0f) {}

    // Adds a tone sweeping from f0 to f1 Hz between `start` and `start + dur`, with a short attack and an
    // exponential decay so it never clicks.
    void Tone(float start, float dur, float f0, float f1, float gain, float decay, bool square = false) {
        Wave(start, dur, f0, f1, gain, decay, square ? SoundLayer::Kind::Square : SoundLayer::Kind::Tone);
    }
    // `dur` must be above 0, as the sweep divides by it, and `start` must not be negative, as it
    // becomes an unsigned index.
    void Wave(float start, float dur, float f0, float f1, float gain, float decay, SoundLayer::Kind kind) {
        const float rate = AudioClip::kSampleRate;
        size_t first = static_cast<size_t>(start * rate);
        size_t count = static_cast<size_t>(dur * rate);
        float phase = 0.0f;
        for (size_t i = 0; i < count && first + i < buffer.size(); ++i) {
            float t = static_cast<float>(i) / rate;
            // The pitch moves linearly: the "shoot" sweep from 900 to 260 Hz over 0.16 s is at 580
            // Hz after 0.08 s.
            float f = f0 + (f1 - f0) * (t / dur);
            // Phase is summed step by step because the frequency changes; computing it as
            // frequency times time would bend the sweep away from f1.
            phase += kTwoPi * f / rate;
            float s = std::sin(phase);
            // Square and triangle are shaped from the same sine and so follow its sweep. asin
            // gives up to half of pi, which the factor scales back to 1.
            if (kind == SoundLayer::Kind::Square)
                s = s > 0.0f ? 0.6f : -0.6f;
            else if (kind == SoundLayer::Kind::Triangle)
                s = std::asin(s) * (2.0f / 3.14159265f);
            // A 4 ms rise, the decay, and a linear fade over the last 10 ms. For a 0.16 s tone the
            // fade is at one half at 0.155 s, so even a slow decay ends at silence.
            float env = std::min(1.0f, t / 0.004f) * std::exp(-decay * t) * std::min(1.0f, (dur - t) / 0.01f);
            buffer[first + i] += s * env * gain;
        }
    }

    // Adds noise smoothed by a one-pole low-pass whose cut-off falls over time (a rumble).
    void Noise(float start, float dur, float gain, float decay, float smoothing) {
        const float rate = AudioClip::kSampleRate;
        size_t first = static_cast<size_t>(start * rate);
        size_t count = static_cast<size_t>(dur * rate);
        // The seed is fixed, so an effect renders the same each time, and two noise layers in one
        // sound draw the same sequence.
        uint32_t seed = 0x9e3779b9u;
        float low = 0.0f;
        for (size_t i = 0; i < count && first + i < buffer.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            float t = static_cast<float>(i) / rate;
            // The share of new noise let through starts at 1, which is unfiltered, and sinks
            // towards `smoothing`. With 0.05 it is down to about 0.097 after half a second.
            float a = smoothing + (1.0f - smoothing) * std::exp(-6.0f * t);
            low += (white - low) * a;
            float env = std::min(1.0f, t / 0.003f) * std::exp(-decay * t) * std::min(1.0f, (dur - t) / 0.01f);
            buffer[first + i] += low * env * gain;
        }
    }

    // Overlapping layers can add up past 1, so samples are clamped before the cast. The two
    // "new_wave" tones reach at most 0.35 * 0.6 + 0.25 = 0.46 and are not clipped.
    std::vector<int16_t> Pcm() const {
        std::vector<int16_t> out(buffer.size());
        for (size_t i = 0; i < buffer.size(); ++i)
            out[i] = static_cast<int16_t>(std::clamp(buffer[i], -1.0f, 1.0f) * 32000.0f);
        return out;
    }
};

using Recipe = std::function<void(Voice&)>;

// `seconds` sizes the buffer before the recipe runs, so it has to reach the end of the recipe's
// last tone.
struct Effect {
    std::string_view name;
    float seconds;
    Recipe recipe;
};

// The table is built on the first call and lives until the program ends, so references to it stay
// valid.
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
             // Notes start 0.15 s apart; the last starts at 0.45 s and lasts 0.45 s, which fills
             // the 0.9 s exactly.
             const float notes[] = {523, 659, 784, 1047};
             for (int i = 0; i < 4; ++i)
                 v.Tone(0.15f * static_cast<float>(i), i == 3 ? 0.45f : 0.15f, notes[i], notes[i], 0.35f, 3);
         }},
        {"lose", 0.9f,
         [](Voice& v) {
             // The last note starts at 0.5 s and lasts 0.4 s, ending with the buffer. Each note
             // sags by 3 percent, the first from 392 to about 380 Hz.
             const float notes[] = {392, 330, 262};
             for (int i = 0; i < 3; ++i)
                 v.Tone(0.25f * static_cast<float>(i), i == 2 ? 0.4f : 0.25f, notes[i], notes[i] * 0.97f, 0.4f, 2,
                        true);
         }},
        {"new_wave", 0.6f,
         [](Voice& v) {
             // The tones stay a fifth apart while they rise: 330 to 220 and 345 to 230 are both 3
             // to 2.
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

// Renders a new clip on each call; a name that is not in the table gives null.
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

// The recipe's volume is not mixed in here; AudioSystem::LoadSoundContent hands it to the package
// beside the clip. A recipe without layers gives a clip with no samples.
std::shared_ptr<AudioClip> Render(const SoundRecipe& recipe) {
    Voice v(recipe.seconds());
    for (const SoundLayer& l : recipe.layers) {
        if (l.kind == SoundLayer::Kind::Noise)
            v.Noise(l.start, l.duration, l.gain, l.decay, l.smoothing);
        else
            v.Wave(l.start, l.duration, l.from, l.to, l.gain, l.decay, l.kind);
    }
    return std::make_shared<AudioClip>(recipe.name, v.Pcm());
}

namespace {

// `pointer` is the path to the faulty field, such as /sounds/2/layers/0/kind, counting from 0.
Error RecipeError(std::string_view file, const std::string& pointer, const std::string& reason) {
    return Error{std::string(file) + ": " + pointer + ": " + reason};
}

} // namespace

// Stops at the first fault and returns only the error, so a caller gets either all the sounds of
// the text or none.
ErrorOr<std::vector<SoundRecipe>> ParseRecipes(std::string_view text, std::string_view fileName) {
    // The last argument turns exceptions off; bad text comes back as a discarded value instead.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded())
        return RecipeError(fileName, "", "not valid JSON");
    if (!root.is_object() || !root.contains("sounds") || !root["sounds"].is_array())
        return RecipeError(fileName, "/sounds", "expected a list of sounds");
    static const std::pair<const char*, SoundLayer::Kind> kinds[] = {{"tone", SoundLayer::Kind::Tone},
                                                                     {"square", SoundLayer::Kind::Square},
                                                                     {"triangle", SoundLayer::Kind::Triangle},
                                                                     {"noise", SoundLayer::Kind::Noise}};
    std::vector<SoundRecipe> out;
    const auto& sounds = root["sounds"];
    for (size_t i = 0; i < sounds.size(); ++i) {
        std::string at = "/sounds/" + std::to_string(i);
        const auto& s = sounds[i];
        // contains() comes before each lookup because [] on a const JSON object must not be given
        // a missing key.
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
            return RecipeError(fileName, at + "/name", "expected a sound name");
        SoundRecipe recipe;
        recipe.name = s["name"].get<std::string>();
        // Unknown fields are refused, so a misspelt "volume" is reported rather than silently
        // replaced by the default.
        for (const auto& [key, value] : s.items()) {
            if (key != "name" && key != "volume" && key != "layers")
                return RecipeError(fileName, at + "/" + key, "unknown field");
        }
        if (s.contains("volume")) {
            if (!s["volume"].is_number() || s["volume"].get<float>() < 0.0f || s["volume"].get<float>() > 1.0f)
                return RecipeError(fileName, at + "/volume", "expected a number from 0 to 1");
            recipe.volume = s["volume"].get<float>();
        }
        if (!s.contains("layers") || !s["layers"].is_array() || s["layers"].empty())
            return RecipeError(fileName, at + "/layers", "expected a list of layers");
        const auto& layers = s["layers"];
        for (size_t j = 0; j < layers.size(); ++j) {
            std::string lat = at + "/layers/" + std::to_string(j);
            const auto& l = layers[j];
            if (!l.is_object())
                return RecipeError(fileName, lat, "expected a layer object");
            SoundLayer layer;
            for (const auto& [key, value] : l.items()) {
                std::string fat = lat + "/" + key;
                if (key == "kind") {
                    bool known = false;
                    for (auto [name, kind] : kinds) {
                        if (value.is_string() && value.get<std::string>() == name) {
                            layer.kind = kind;
                            known = true;
                        }
                    }
                    if (!known)
                        return RecipeError(fileName, fat, "expected tone, square, triangle or noise");
                    continue;
                }
                // Finds the member that a key sets, so a single type check and assignment serve
                // all seven numeric fields.
                float* target = key == "start"       ? &layer.start
                                : key == "duration"  ? &layer.duration
                                : key == "from"      ? &layer.from
                                : key == "to"        ? &layer.to
                                : key == "gain"      ? &layer.gain
                                : key == "decay"     ? &layer.decay
                                : key == "smoothing" ? &layer.smoothing
                                                     : nullptr;
                if (!target)
                    return RecipeError(fileName, fat, "unknown field");
                if (!value.is_number())
                    return RecipeError(fileName, fat, "expected a number");
                *target = value.get<float>();
            }
            // Without "to" the pitch holds steady. This waits until the fields are read, as `from`
            // must have its final value.
            if (!l.contains("to"))
                layer.to = layer.from;
            // Wave and Noise turn the start into an unsigned index and Wave divides by the
            // duration, so neither a negative start nor a zero duration may pass.
            if (layer.start < 0.0f || layer.duration <= 0.0f || layer.duration > 30.0f)
                return RecipeError(fileName, lat,
                                   "a layer starts at 0 or later and lasts more than 0 and at most 30 s");
            if (layer.from <= 0.0f || layer.to <= 0.0f || layer.from > 20000.0f || layer.to > 20000.0f)
                return RecipeError(fileName, lat, "frequencies are above 0 and at most 20000 Hz");
            recipe.layers.push_back(layer);
        }
        // Compares only with earlier sounds of the same text; a name repeated in another file is
        // not noticed here.
        for (const SoundRecipe& other : out) {
            if (other.name == recipe.name)
                return RecipeError(fileName, at + "/name", "sound '" + recipe.name + "' is defined twice");
        }
        out.push_back(std::move(recipe));
    }
    return out;
}

ErrorOr<std::vector<SoundRecipe>> LoadRecipes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error{file.string() + ": cannot be read"};
    std::ostringstream text;
    // An empty file leaves the text empty, which ParseRecipes reports as invalid JSON.
    text << in.rdbuf();
    return ParseRecipes(text.str(), file.string());
}

} // namespace vh::SoundSynth

namespace vh {

// The latest end of any layer, not the sum: layers from 0 to 0.5 s and from 0.4 to 0.7 s give 0.7.
// Without layers it is 0.
float SoundRecipe::seconds() const {
    float end = 0.0f;
    for (const SoundLayer& l : layers)
        end = std::max(end, l.start + l.duration);
    return end;
}

} // namespace vh
