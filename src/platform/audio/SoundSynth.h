// The game's sounds, synthesised at start from tones and noise with envelopes: no recorded sound files.
// Effects are recipes (content/sounds/Effects.json); the built-in ones voice a world that loaded none.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/audio/AudioClip.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

// One layer of a recipe: a tone sweeping from `from` to `to` Hz, or low-passed noise.
struct SoundLayer {
    enum class Kind { Tone, Square, Triangle, Noise };
    Kind kind = Kind::Tone;
    float start = 0.0f;
    float duration = 0.1f;
    float from = 440.0f;
    float to = 440.0f;
    float gain = 0.4f;
    // Exponential decay per second.
    float decay = 4.0f;
    // Noise only: 1 is white, towards 0 a darker rumble.
    float smoothing = 0.2f;
};

struct SoundRecipe {
    std::string name;
    float volume = 1.0f;
    std::vector<SoundLayer> layers;
    float seconds() const;
};

namespace SoundSynth {

// "shoot", "explosion", "build", "coin", "life_lost", "click", "victory", "lose", "new_wave", "upgrade".
const std::vector<std::string_view>& EffectNames();
// A fresh clip for one of EffectNames(); null for an unknown name.
std::shared_ptr<AudioClip> Make(std::string_view name);

std::shared_ptr<AudioClip> Render(const SoundRecipe& recipe);

// A recipe file: {"sounds": [{"name", "volume", "layers": [...]}]}; `fileName` is only used in errors.
ErrorOr<std::vector<SoundRecipe>> ParseRecipes(std::string_view text, std::string_view fileName);
ErrorOr<std::vector<SoundRecipe>> LoadRecipes(const std::filesystem::path& file);

} // namespace SoundSynth

} // namespace vh
