// The game's sound effects, synthesised at start from tones and noise with envelopes: no sound files.
#pragma once

#include "platform/audio/AudioClip.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vh {

namespace SoundSynth {

// "shoot", "explosion", "build", "coin", "life_lost", "click", "victory", "lose", "new_wave", "upgrade".
const std::vector<std::string_view>& EffectNames();
// A fresh clip for one of EffectNames(); null for an unknown name.
std::shared_ptr<AudioClip> Make(std::string_view name);

} // namespace SoundSynth

} // namespace vh
