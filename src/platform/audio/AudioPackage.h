// Named sound items ("NewWave", "Sell", "shoot", ...) that the game plays at a position, each on an object
// of its own while its clip plays. The objects are kept: one whose clip has played is put to sleep and woken
// for a later sound, so sounds in a long level take no heap once as many have played at once as ever will.
#pragma once

#include "platform/Ref.h"
#include "platform/Vector3.h"
#include "platform/audio/AudioClip.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

    // Plays the item at the position on a sleeping holder of an earlier sound, or a new one; an unknown name
    // logs a warning and plays nothing (null).
    AudioSource* PlayAt(World& world, std::string_view name, Vector3 position, float volume = 1.0f);
    // Puts to sleep the holders whose clip has played (once a frame, where they used to be destroyed).
    void RetireFinished();
    // Holders playing and asleep (for tests and the allocation figures).
    size_t playingOneShots() const { return busy_.size(); }
    size_t sleepingOneShots() const { return idle_.size(); }
    // Sounds played since the package was made.
    size_t oneShotsPlayed() const { return played_; }

private:
    std::map<std::string, Item, std::less<>> items_;
    std::vector<Ref<AudioSource>> busy_;
    std::vector<Ref<AudioSource>> idle_;
    size_t played_ = 0;
};

} // namespace vh
