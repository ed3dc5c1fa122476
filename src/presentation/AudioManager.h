// The sound of a level: hub events answered with clips on ten pooled sources or with named sound items at
// the listener, the level's music in order or shuffled, and the two process-wide volumes.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Random.h"
#include "platform/Ref.h"
#include "platform/assets/ContentRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/ui/UiClone.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vh {

class AudioSource;

class AudioManager : public Component {
public:
    static constexpr int kSourceCount = 10;

    bool dontDestroyOnLoad = true;
    std::vector<Ref<AudioSource>> audioSourceList;

    static inline float musicVolume = 0.75f;
    static inline float sfxVolume = 0.75f;

    // Track names under content/music (MIDI files).
    std::vector<AssetName> musicList;
    bool playMusic = true;
    bool shuffle = false;
    int currentTrackID = 0;
    Ref<AudioSource> musicSource;

    static inline AudioManager* instance = nullptr;
    Ref<SceneObject> thisObj;
    Ref<Transform> thisT;

    // Sound items by name; an empty one stays silent.
    AssetName gameWonSound, gameLostSound, lostLifeSound, newWaveSound, waveClearedSound, creepReachDestinationSound,
        towerDestroyedSound, towerConstructedSound, towerConstructingSound, towerSoldSound, towerUpgradedSound,
        abilityActivatedSound, energyFullSound, fpsModeSound, fpsReloadSound, fpsSwitchWeaponSound, perkPurchasedSound;
    // A creep's death is heard too.
    AssetName creepDestroyedSound;

    static void Init();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    static void PlaySound(std::shared_ptr<const AudioClip> clip);
    // The clip of a named sound item.
    static void PlaySound(const AssetName& clip);
    static void SetSFXVolume(float val);
    static void SetMusicVolume(float val);
    static float GetMusicVolume() { return musicVolume; }
    static float GetSFXVolume() { return sfxVolume; }

    // The music clips, in musicList order (a track that failed to load is left out, with a warning).
    const std::vector<std::shared_ptr<const AudioClip>>& musicClips() const { return musicClips_; }

private:
    void _PlaySound(std::shared_ptr<const AudioClip> clip);
    void PlayClip(const AssetName& clip);
    void PlayItem(std::string_view item);
    void PlayTrack(int id);
    int RandomTrack();
    // Music picks its tracks with its own generator: a track ending is a matter of real time, and the
    // level's generator must draw the same numbers at every speed and in every replay.
    Random trackRandom_;
    bool trackRandomSeeded_ = false;

    std::vector<std::shared_ptr<const AudioClip>> musicClips_;
    std::vector<EventToken> tokens_;
};

// Plays a named sound where its object is, each time the object comes into use: a shot leaving a tower, an
// effect spawned from the pool. Objects filling a pool (enabled and disabled at once) stay silent.
class SoundOnEnable : public Component {
public:
    AssetName sound;
    float volume = 1.0f;

    void OnEnable() override { pending_ = true; }
    void OnDisable() override { pending_ = false; }
    void Update() override;

private:
    bool pending_ = false;
};

// A click for the button on its object; copies of the button (level slots, shop rows) click too.
class ButtonSound : public Component, public UiCloneable {
public:
    AssetName sound{"Click"};
    void OnEnable() override;
    void OnDisable() override { token_.Reset(); }
    Component* CloneInto(SceneObject& target) override;

private:
    EventToken token_;
};

} // namespace vh
