// Named sound items ("NewWave", "Sell", "shoot", ...) that the game plays at a position, each on a short-
// lived object of its own that is removed when the clip has played.
#pragma once

#include "platform/Vector3.h"
#include "platform/audio/AudioClip.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vh {

class AudioSource;
class World;

class AudioPackage {
public:
    struct Item {
        std::shared_ptr<const AudioClip> clip;
        float volume = 1.0f;
    };

    // The synthesised effects under their own names and the level's item names.
    void RegisterStandardItems();
    void Register(std::string name, std::shared_ptr<const AudioClip> clip, float volume = 1.0f);
    const Item* Find(std::string_view name) const;

    // Plays the item at the position; an unknown name logs a warning and plays nothing (null).
    AudioSource* PlayAt(World& world, std::string_view name, Vector3 position, float volume = 1.0f) const;

private:
    std::map<std::string, Item, std::less<>> items_;
};

} // namespace vh
