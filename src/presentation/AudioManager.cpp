/*
 * Turns game events into sound and keeps the level's music running. Awake claims the single
 * instance, loads the content and builds the sources; OnEnable then subscribes to the events,
 * which works only once instance is set. Handlers go either through PlayClip to the pooled sources
 * or through PlayItem to the package at the listener's position. Update watches the music source
 * and starts the next track when it falls silent. SoundOnEnable and ButtonSound bypass the manager
 * and play through the world's package themselves.
 */
#include "presentation/AudioManager.h"

#include "core/Kelvo.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/Button.h"

#include <random>

namespace vh {

namespace {

// An empty name gives null quietly, an unknown one gives null with a warning. _PlaySound ignores a
// null clip, so neither case stops the caller.
std::shared_ptr<const AudioClip> ItemClip(World& world, const AssetName& name) {
    if (name.empty())
        return nullptr;
    const AudioPackage::Item* item = AudioSystem::Of(world).package().Find(name.name);
    if (!item) {
        Log::Warning("No sound item named '" + name.name + "'");
        return nullptr;
    }
    return item->clip;
}

// The authored sound items join the world's package once, whichever comes first: the level's manager or a
// button of a menu that has no manager of its own.
void LoadSoundItems(World& world, const Component* from) {
    AudioSystem& audio = AudioSystem::Of(world);
    if (audio.soundContentLoaded())
        return;
    if (auto loaded = audio.LoadSoundContent(Resources::Get(world).contentDirectory()); loaded.IsError())
        Log::Warning("Sound recipes refused: " + loaded.GetError().message, from);
}

} // namespace

// Without a current world nothing is created, which is why both PlaySound overloads test instance
// again after calling this.
void AudioManager::Init() {
    if (instance)
        return;
    World* world = World::Current();
    if (!world)
        return;
    world->CreateObject("AudioManager")->AddComponent<AudioManager>();
}

void AudioManager::Awake() {
    if (instance && instance != this) {
        // The manager of an earlier scene carries on; this scene's copy goes.
        world().Destroy(&sceneObject());
        // Leaves before any shared state is touched. Until it is gone, the duplicate is also kept
        // out by the instance checks in OnEnable and OnDestroy.
        return;
    }
    instance = this;
    thisObj = &sceneObject();
    thisT = &transform();
    if (dontDestroyOnLoad)
        world().DontDestroyOnLoad(&sceneObject());

    AudioSystem& audio = AudioSystem::Of(world());
    const auto& content = Resources::Get(world()).contentDirectory();
    LoadSoundItems(world(), this);

    // Refused tracks leave no gap, so currentTrackID indexes musicClips_ and not musicList. With
    // three tracks of which the second is refused, index 1 is the third track.
    musicClips_.clear();
    for (const AssetName& track : musicList) {
        auto clip = audio.MusicClip(content, track.name);
        if (clip.IsError())
            Log::Warning("Music track refused: " + clip.GetError().message, this);
        else
            musicClips_.push_back(clip.Value());
    }

    // With no usable track no source is made here, and Update has nothing to drive. Looping stays
    // off because Update advances only when the source stops playing. The listener's volume
    // carries sfxVolume, so the music ignores it and follows musicVolume alone.
    if (playMusic && !musicClips_.empty()) {
        auto* source = sceneObject().AddComponent<AudioSource>();
        source->loop = false;
        source->ignoreListenerVolume = true;
        source->realTime = true;
        source->SetVolume(musicVolume);
        musicSource = source;
        if (shuffle)
            currentTrackID = RandomTrack();
        PlayTrack(currentTrackID);
    }

    audioSourceList.clear();
    for (int i = 1; i <= kSourceCount; ++i) {
        SceneObject* child = world().CreateObject("AudioSource" + std::to_string(i), &transform());
        child->transform().SetPosition(transform().position());
        auto* source = child->AddComponent<AudioSource>();
        source->loop = false;
        // A pooled source has no clip until _PlaySound hands it one.
        source->playOnAwake = false;
        audioSourceList.emplace_back(source);
    }

    // Applies a volume that SetSFXVolume may have stored while there was no world to apply it to.
    AudioListener::SetVolume(world(), sfxVolume);
}

void AudioManager::OnEnable() {
    if (instance != this)
        return;
    // The tokens go in OnDisable, which always comes before the manager is destroyed.
    auto clip = [this](AssetName AudioManager::*field) { return [this, field](auto&&...) { PlayClip(this->*field); }; };
    // Both helpers accept and drop whatever arguments an event carries. This one keeps the bare
    // pointer, so it must be given string literals; clip keeps a member pointer and reads the
    // field when the event fires.
    auto item = [this](const char* name) { return [this, name](auto&&...) { PlayItem(name); }; };
    tokens_.push_back(Kelvo::onGameOverE.Subscribe([this](bool won) { PlayItem(won ? "Victory" : "Lose"); }));
    tokens_.push_back(Kelvo::onLifeE.Subscribe([this](int change) {
        // Only a loss is heard.
        if (change < 0)
            PlayClip(lostLifeSound);
    }));
    tokens_.push_back(Kelvo::onNewWaveE.Subscribe(item("NewWave")));
    tokens_.push_back(Kelvo::onWaveClearedE.Subscribe(clip(&AudioManager::waveClearedSound)));
    tokens_.push_back(Kelvo::onCreepDestinationE.Subscribe(item("CreepEnd")));
    tokens_.push_back(Kelvo::onCreepDestroyedE.Subscribe(clip(&AudioManager::creepDestroyedSound)));
    tokens_.push_back(Kelvo::onTowerDestroyedE.Subscribe(clip(&AudioManager::towerDestroyedSound)));
    tokens_.push_back(Kelvo::onTowerConstructingE.Subscribe(item("Buiding")));
    tokens_.push_back(Kelvo::onTowerConstructedE.Subscribe(clip(&AudioManager::towerConstructedSound)));
    tokens_.push_back(Kelvo::onTowerUpgradedE.Subscribe(item("UpgradeTower")));
    tokens_.push_back(Kelvo::onTowerSoldE.Subscribe(item("Sell")));
    tokens_.push_back(Kelvo::onAbilityActivatedE.Subscribe(clip(&AudioManager::abilityActivatedSound)));
    tokens_.push_back(Kelvo::onEnergyFullE.Subscribe(clip(&AudioManager::energyFullSound)));
    tokens_.push_back(Kelvo::onFPSModeE.Subscribe(clip(&AudioManager::fpsModeSound)));
    tokens_.push_back(Kelvo::onFPSReloadE.Subscribe([this](bool starts) {
        if (starts)
            PlayClip(fpsReloadSound);
    }));
    tokens_.push_back(Kelvo::onFPSSwitchWeaponE.Subscribe(clip(&AudioManager::fpsSwitchWeaponSound)));
    tokens_.push_back(Kelvo::onPerkPurchasedE.Subscribe(clip(&AudioManager::perkPurchasedSound)));
}

void AudioManager::OnDisable() {
    tokens_.clear();
}

// A duplicate being destroyed must not clear the pointer to the manager that carries on.
void AudioManager::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void AudioManager::Update() {
    AudioSource* music = musicSource.Get();
    if (!music || musicClips_.empty() || music->isPlaying())
        return;
    if (shuffle) {
        currentTrackID = RandomTrack();
    } else {
        currentTrackID += 1;
        // With three clips the order is 0, 1, 2, then 3 reaches the size and wraps to 0.
        if (currentTrackID >= static_cast<int>(musicClips_.size()))
            currentTrackID = 0;
    }
    PlayTrack(currentTrackID);
}

// Needs a non-empty musicClips_, which both callers check first. The current track isn't excluded,
// so it can come up twice in a row.
int AudioManager::RandomTrack() {
    if (!trackRandomSeeded_) {
        trackRandom_.Seed(std::random_device{}());
        trackRandomSeeded_ = true;
    }
    return trackRandom_.Range(0, static_cast<int>(musicClips_.size()));
}

void AudioManager::PlayTrack(int id) {
    AudioSource* music = musicSource.Get();
    if (!music || musicClips_.empty())
        return;
    // Resets currentTrackID as well, so the order continues from there: a start of 5 with three
    // clips plays 0, and the next is 1.
    if (id < 0 || id >= static_cast<int>(musicClips_.size()))
        id = currentTrackID = 0;
    music->clip = musicClips_[static_cast<size_t>(id)];
    music->Play();
    // Said only where a device hears it: a headless run's log stays as it was.
    if (AudioSystem::Of(world()).device())
        Log::Info("Music: '" + music->clip->name + "' plays " +
                      (music->clip->samples.empty() ? "from its file" : "as the game's rendition"),
                  this);
}

void AudioManager::PlaySound(std::shared_ptr<const AudioClip> clip) {
    Init();
    if (instance)
        instance->_PlaySound(std::move(clip));
}

void AudioManager::PlaySound(const AssetName& clip) {
    Init();
    if (instance)
        instance->PlayClip(clip);
}

// Takes the first idle source in list order; one that no longer exists is skipped.
void AudioManager::_PlaySound(std::shared_ptr<const AudioClip> clip) {
    if (!clip || audioSourceList.empty())
        return;
    for (const Ref<AudioSource>& ref : audioSourceList) {
        AudioSource* source = ref.Get();
        if (source && !source->isPlaying()) {
            source->clip = std::move(clip);
            source->Play();
            return;
        }
    }
    // All ten are busy: the first is cut and reused.
    if (AudioSource* first = audioSourceList.front().Get()) {
        first->Stop();
        first->clip = std::move(clip);
        first->Play();
    }
}

void AudioManager::PlayClip(const AssetName& clip) {
    if (clip.empty())
        return;
    _PlaySound(ItemClip(world(), clip));
}

// Does not use the pool, so these sounds never cut a pooled one short. Without a listener there is
// no position to play at, and the item is dropped with a warning.
void AudioManager::PlayItem(std::string_view item) {
    AudioListener* listener = AudioListener::main(world());
    if (!listener) {
        Log::Warning("No AudioListener found in the scene", this);
        return;
    }
    Transform& t = listener->transform();
    AudioSystem::Of(world()).package().PlayAt(world(), item, t.position() + t.forward(), 1.0f);
}

void AudioManager::SetSFXVolume(float val) {
    sfxVolume = val;
    if (World* world = World::Current())
        AudioListener::SetVolume(*world, val);
}

// With no manager the value is only stored, and Awake hands it to the music source later.
void AudioManager::SetMusicVolume(float val) {
    musicVolume = val;
    if (instance) {
        if (AudioSource* music = instance->musicSource.Get())
            music->SetVolume(val);
    }
}

void SoundOnEnable::Update() {
    if (!pending_)
        return;
    // Cleared before anything can return, so one enabling gives at most one sound.
    pending_ = false;
    if (sound.empty())
        return;
    LoadSoundItems(world(), this);
    AudioSystem::Of(world()).package().PlayAt(world(), sound.name, transform().position(), volume);
}

// The subscription is not copied: the new component makes its own to the target's button in
// OnEnable. Its handler reads sound at the click, so assigning the name after AddComponent is
// early enough.
Component* ButtonSound::CloneInto(SceneObject& target) {
    auto* copy = target.AddComponent<ButtonSound>();
    copy->sound = sound;
    return copy;
}

void ButtonSound::OnEnable() {
    Button* button = GetComponent<Button>();
    if (!button)
        return;
    LoadSoundItems(world(), this);
    token_ = button->onClick.Subscribe([this] {
        ButtonSound* s = this;
        if (s->sound.empty())
            return;
        // A screen's click is heard at full volume wherever the listener is.
        if (AudioSource* source =
                AudioSystem::Of(s->world()).package().PlayAt(s->world(), s->sound.name, s->transform().position())) {
            source->spatial = false;
            source->RefreshVolume();
        }
    });
}

} // namespace vh
