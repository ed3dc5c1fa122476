// The level's sound: ten pooled sources with the first cut when all are busy, each hub event's sound, music
// in order or shuffled, one manager per run and the two volumes.
#include "presentation/AudioManager.h"

#include "../platform/store/StoreTestSupport.h"
#include "../support/GameWorld.h"
#include "core/Kelvo.h"
#include "platform/Log.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MidiFile.h"
#include "platform/ui/Button.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace vh {
namespace {

// A one-note MIDI file of about `seconds` at 120 beats per minute.
void WriteTinyMidi(const std::filesystem::path& file, float seconds, int key) {
    // MIDI stores a chunk's length with the highest byte first, so a track of 13 bytes is
    // announced as 00 00 00 0d.
    auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(static_cast<uint8_t>(x >> s));
    };
    // The file sets no tempo, so the MIDI default of 120 beats per minute applies: 0.75 seconds
    // give 144 ticks and 2 seconds give 384.
    uint32_t ticks = static_cast<uint32_t>(seconds * 2 * 96); // 96 ticks per beat, two beats a second
    std::vector<uint8_t> track = {0x00, 0x90, static_cast<uint8_t>(key), 100};
    std::vector<uint8_t> delta;
    // Builds a MIDI variable-length number: seven bits at a time from the low end, each group put
    // in front of the last, with 0x80 on every byte but the final one. 144 ticks give 0x10 and
    // then 0x81 before it, so 81 10; 96 ticks fit in the single byte 60. The test for the end
    // comes after the insert, so even 0 ticks would write one byte.
    for (uint32_t t = ticks; true; t >>= 7) {
        delta.insert(delta.begin(), static_cast<uint8_t>((t & 0x7f) | (delta.empty() ? 0 : 0x80)));
        if (t < 0x80)
            break;
    }
    track.insert(track.end(), delta.begin(), delta.end());
    // The note-off uses the delta just written; the end-of-track event follows it at delta 0 and
    // has to close the track.
    track.insert(track.end(), {0x80, static_cast<uint8_t>(key), 0, 0x00, 0xff, 0x2f, 0x00});
    // The header declares format 0, one track and 96 ticks per beat. That division must agree with
    // the 96 used for ticks above, or the note changes its length.
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    // The length goes in front of the track but is known only when the track is complete, which is
    // why the track has its own buffer.
    be32(bytes, static_cast<uint32_t>(track.size()));
    bytes.insert(bytes.end(), track.begin(), track.end());
    // An ofstream creates no folders, and without this the write would fail without a word.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test a level with a listener on its camera but no manager. A test makes its own
// through MakeManager, raises events or plays clips, and reads the result back through Pool and
// OneShots.
class AudioManagerTest : public ::testing::Test {
protected:
    test::GameWorld game;
    // Refers into game, so it must stay declared after it.
    World& world = game.world;
    LogCapture log;
    SceneObject* camera = nullptr;

    void SetUp() override {
        // The volumes are static and outlive a test, so each test starts by putting them back.
        AudioManager::musicVolume = 0.75f;
        AudioManager::sfxVolume = 0.75f;
        world.CreateScene("Level");
        camera = world.CreateObject("Main Camera");
        camera->AddComponent<AudioListener>();
    }

    AudioManager* MakeManager(const std::function<void(AudioManager&)>& configure = {}) {
        // Created dormant so that configure can set the fields before Wake; the manager then
        // starts up with the test's values. Music is off unless configure turns it on, which
        // spares most tests any track files.
        SceneObject* o = world.CreateObject("AudioManager", nullptr, Creation::Dormant);
        auto* m = o->AddComponent<AudioManager>();
        m->playMusic = false;
        if (configure)
            configure(*m);
        world.Wake(*o);
        return m;
    }
    std::shared_ptr<const AudioClip> Clip(const char* name, float seconds = 1.0f) {
        // 44100 samples for each second asked, all with the same non-zero value.
        return std::make_shared<AudioClip>(name, std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 100));
    }
    // The clip names the pooled sources are playing, "-" for a silent one.
    std::vector<std::string> Pool(AudioManager& m) {
        // One entry per source in pool order, so a test can tell which source took a sound and not
        // just that it was heard.
        std::vector<std::string> out;
        for (auto& s : m.audioSourceList)
            out.push_back(s && s->isPlaying() ? s->clip->name : "-");
        return out;
    }
    std::vector<std::string> OneShots() {
        std::vector<std::string> out;
        for (AudioSource* s : world.FindObjectsOfType<AudioSource>()) {
            // rfind with position 0 matches only at the start of the name, so this is a prefix
            // test.
            if (s->sceneObject().name.rfind("One shot audio (", 0) == 0 && s->isPlaying())
                out.push_back(s->clip->name);
        }
        return out;
    }
};

TEST_F(AudioManagerTest, WakingBuildsTenSilentSourcesAndSetsTheListenerVolume) {
    // Set before the manager exists, so the listener can only get 0.4 if waking the manager hands
    // it over.
    AudioManager::sfxVolume = 0.4f;
    AudioManager* m = MakeManager();
    ASSERT_EQ(m->audioSourceList.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        AudioSource* s = m->audioSourceList[static_cast<size_t>(i)].Get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->sceneObject().name, "AudioSource" + std::to_string(i + 1));
        EXPECT_EQ(s->transform().parent(), &m->transform());
        EXPECT_FALSE(s->isPlaying());
        EXPECT_FALSE(s->loop);
    }
    EXPECT_FLOAT_EQ(AudioListener::volume(world), 0.4f);
}

TEST_F(AudioManagerTest, AFreeSourceIsTakenFirstAndTheEleventhSoundCutsSourceZero) {
    AudioManager* m = MakeManager();
    // No frame runs between these calls, so every earlier clip is still playing and each new one
    // has to take the next source.
    for (int i = 0; i < 10; ++i)
        AudioManager::PlaySound(Clip(("s" + std::to_string(i)).c_str()));
    EXPECT_EQ(Pool(*m), (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"}));

    m->audioSourceList[4]->Stop();
    AudioManager::PlaySound(Clip("free"));
    EXPECT_EQ(Pool(*m)[4], "free") << "a free source before cutting any";

    // Half a second passes, less than the clips last, so all ten sources stay busy. It also moves
    // source zero's time off 0, which gives the time check below its meaning.
    world.RunFrames(30);
    AudioManager::PlaySound(Clip("eleventh"));
    EXPECT_EQ(Pool(*m), (std::vector<std::string>{"eleventh", "s1", "s2", "s3", "free", "s5", "s6", "s7", "s8", "s9"}));
    EXPECT_FLOAT_EQ(m->audioSourceList[0]->time(), 0.0f) << "the cut source restarts with the new sound";
}

TEST_F(AudioManagerTest, EachHubEventHasItsSound) {
    // The sounds set here are the ones expected on pooled sources. The names in the one-shot
    // column, such as NewWave or Sell, are not set by the test and must come from the manager
    // itself.
    AudioManager* m = MakeManager([](AudioManager& a) {
        a.lostLifeSound = {"LifeLost"};
        a.waveClearedSound = {"WaveCleared"};
        a.towerDestroyedSound = {"TowerDestroyed"};
        a.towerConstructedSound = {"Constructed"};
        a.abilityActivatedSound = {"AbilityActivated"};
        a.energyFullSound = {"EnergyFull"};
        a.fpsModeSound = {"FPSMode"};
        a.fpsReloadSound = {"FPSReload"};
        a.fpsSwitchWeaponSound = {"FPSSwitchWeapon"};
        a.perkPurchasedSound = {"PerkPurchased"};
        a.creepDestroyedSound = {"CreepDeath"};
    });
    // A case with both lists empty, such as a gained life or a completed reload, asserts silence.
    struct Case {
        const char* event;
        std::function<void()> raise;
        std::vector<std::string> pooled;  // clips on the pooled sources
        std::vector<std::string> oneShot; // named items at the listener
    };
    const Case cases[] = {
        {"life lost", [] { Kelvo::OnLife(-2); }, {"LifeLost"}, {}},
        {"life gained", [] { Kelvo::OnLife(3); }, {}, {}},
        {"victory", [] { Kelvo::OnGameOver(true); }, {}, {"Victory"}},
        {"defeat", [] { Kelvo::OnGameOver(false); }, {}, {"Lose"}},
        {"new wave", [] { Kelvo::OnNewWave(1); }, {}, {"NewWave"}},
        {"wave cleared", [] { Kelvo::OnWaveCleared(0); }, {"WaveCleared"}, {}},
        {"creep at the end", [] { Kelvo::OnCreepDestination(nullptr); }, {}, {"CreepEnd"}},
        {"creep destroyed", [] { Kelvo::OnUnitCreepDestroyed(nullptr); }, {"CreepDeath"}, {}},
        {"tower destroyed", [] { Kelvo::OnUnitTowerDestroyed(nullptr); }, {"TowerDestroyed"}, {}},
        {"tower constructing", [] { Kelvo::OnTowerConstructing(nullptr); }, {}, {"Buiding"}},
        {"tower constructed", [] { Kelvo::OnTowerConstructed(nullptr); }, {"Constructed"}, {}},
        {"tower upgraded", [] { Kelvo::OnTowerUpgraded(nullptr); }, {}, {"UpgradeTower"}},
        {"tower sold", [] { Kelvo::OnTowerSold(nullptr); }, {}, {"Sell"}},
        {"ability", [] { Kelvo::OnAbilityActivated(nullptr); }, {"AbilityActivated"}, {}},
        {"energy full", [] { Kelvo::OnEnergyFull(); }, {"EnergyFull"}, {}},
        {"first person", [] { Kelvo::OnFPSMode(true); }, {"FPSMode"}, {}},
        {"reload starts", [] { Kelvo::OnFPSReload(true); }, {"FPSReload"}, {}},
        {"reload completes", [] { Kelvo::OnFPSReload(false); }, {}, {}},
        {"weapon switch", [] { Kelvo::OnFPSSwitchWeapon(); }, {"FPSSwitchWeapon"}, {}},
        {"perk", [] { Kelvo::OnPerkPurchased(nullptr); }, {"PerkPurchased"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // The pool is emptied between cases, so a sound left from the case before cannot count for
        // this one.
        for (auto& s : m->audioSourceList)
            s->Stop();
        world.RunFrames(150); // earlier one-shots end and go
        c.raise();
        // Drops the silent sources, since the case says which clips play and not where.
        std::vector<std::string> pooled;
        for (const std::string& name : Pool(*m)) {
            if (name != "-")
                pooled.push_back(name);
        }
        EXPECT_EQ(pooled, c.pooled);
        EXPECT_EQ(OneShots(), c.oneShot);
    }
    EXPECT_FALSE(log.Contains("No AudioListener found in the scene"));
}

TEST_F(AudioManagerTest, EveryButtonOfTheMenusAndALevelClicksAtFullVolume) {
    for (const char* scene : {"Start", "LevelSelect", "Shop", "Level 1", "Level 05 EndLess"}) {
        SCOPED_TRACE(scene);
        game.Load(scene);
        world.RunFrames(1);
        int buttons = 0;
        std::vector<std::string> silent;
        world.ForEachObject([&](SceneObject& o) {
            if (!o.GetComponent<Button>())
                return;
            ++buttons;
            if (!o.GetComponent<ButtonSound>())
                silent.push_back(o.name);
        });
        // Without a minimum count, a scene that loaded no buttons would pass the check for silent
        // ones.
        EXPECT_GT(buttons, 3);
        EXPECT_TRUE(silent.empty()) << "silent buttons: " << ::testing::PrintToString(silent);
    }
    // The loop ends in another scene, so the menu with the settings button is loaded again.
    game.Load("Start");
    world.RunFrames(1);
    SceneObject* settings = nullptr;
    world.ForEachObject([&](SceneObject& o) {
        if (o.name == "SettingsBtn")
            settings = &o;
    });
    ASSERT_NE(settings, nullptr);
    settings->GetComponent<Button>()->Press();
    // The press returns nothing to follow, so the click is looked for by clip name among all
    // sources in the world.
    AudioSource* click = nullptr;
    for (AudioSource* s : world.FindObjectsOfType<AudioSource>())
        if (s->isPlaying() && s->clip && s->clip->name == "Click")
            click = s;
    ASSERT_NE(click, nullptr) << "the press is heard";
    EXPECT_FALSE(click->spatial) << "a screen's click does not fade with distance";
}

TEST_F(AudioManagerTest, NamedItemsPlayInFrontOfTheListenerOrNotAtAll) {
    MakeManager();
    // Away from the origin, so a shot left at a default position would fail the distance check.
    camera->transform().SetPosition({3, 10, -4});
    Kelvo::OnNewWave(1);
    auto sources = world.FindObjectsOfType<AudioSource>();
    AudioSource* shot = nullptr;
    for (AudioSource* s : sources) {
        if (s->sceneObject().name == "One shot audio (NewWave)")
            shot = s;
    }
    ASSERT_NE(shot, nullptr);
    // One unit ahead of the listener, a distance at which the gain is still expected to be full.
    Vector3 expected = camera->transform().position() + camera->transform().forward();
    EXPECT_NEAR(Vector3::Distance(shot->transform().position(), expected), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(shot->DistanceGain(), 1.0f);

    world.Destroy(camera);
    // Gives the camera time to go and the NewWave shot time to end; a shot still playing would
    // spoil the empty check below.
    world.RunFrames(150);
    Kelvo::OnGameOver(true);
    EXPECT_TRUE(log.Contains("No AudioListener found in the scene"));
    EXPECT_TRUE(OneShots().empty());
}

TEST_F(AudioManagerTest, ASecondManagerDestroysItselfAndTheFirstCarriesOn) {
    AudioManager* first = MakeManager([](AudioManager& a) { a.waveClearedSound = {"WaveCleared"}; });
    // The manager leaves the level's scene for the one that survives loads, which is how it can
    // still be there when Level 2 brings its own.
    EXPECT_EQ(first->sceneObject().scene(), &world.dontDestroyOnLoadScene());
    Scene& next = world.CreateScene("Level 2");
    world.SetActiveScene(next);
    // A Ref compares equal to null once its object is destroyed, where a raw pointer would dangle.
    // The frame that follows lets the destruction happen.
    Ref<SceneObject> second = &MakeManager()->sceneObject();
    world.RunFrames(1);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(AudioManager::instance, first);
    Kelvo::OnWaveCleared(0);
    int playing = 0;
    // Counts the first manager's whole pool: 0 would mean it lost its subscription, 2 that the
    // event reached it twice.
    for (auto& s : first->audioSourceList)
        playing += s->isPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 1) << "the newcomer never subscribed; the first plays once";
    EXPECT_EQ(world.FindObjectsOfType<AudioManager>().size(), 1u);
}

TEST_F(AudioManagerTest, PlaySoundWithoutAManagerCreatesOne) {
    // A precondition: the instance is static, so a manager left over from another test would hide
    // the creation.
    ASSERT_EQ(AudioManager::instance, nullptr);
    AudioManager::PlaySound(Clip("reload"));
    ASSERT_NE(AudioManager::instance, nullptr);
    EXPECT_EQ(AudioManager::instance->sceneObject().name, "AudioManager");
    EXPECT_EQ(Pool(*AudioManager::instance)[0], "reload");
}

TEST_F(AudioManagerTest, TheVolumesReachTheListenerAndTheMusicSource) {
    test::ScratchFolder folder;
    // The track must be on disk and the folder installed before MakeManager, because the manager
    // looks up its music while waking.
    WriteTinyMidi(folder / "music/A.mid", 2.0f, 60);
    Resources::Install(world, GameContentRegistry(), folder.path());
    AudioManager* m = MakeManager([](AudioManager& a) {
        a.playMusic = true;
        a.musicList = {{"A"}};
    });
    ASSERT_NE(m->musicSource, nullptr);
    // The starting volume is the static 0.75 from SetUp, applied with no call to SetMusicVolume.
    EXPECT_FLOAT_EQ(m->musicSource->volume(), 0.75f);

    AudioManager::SetSFXVolume(0.0f);
    AudioManager::SetMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(AudioListener::volume(world), 0.0f);
    EXPECT_FLOAT_EQ(AudioManager::GetSFXVolume(), 0.0f);
    EXPECT_FLOAT_EQ(AudioManager::GetMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(m->musicSource->EffectiveVolume(), 0.5f) << "music ignores the effects volume";
    AudioManager::PlaySound(Clip("shot"));
    // A pooled sound does follow the listener, so the effects volume of 0 silences it while the
    // music stays at 0.5.
    EXPECT_FLOAT_EQ(m->audioSourceList[0]->EffectiveVolume(), 0.0f);
}

// Adds three short tracks on disk to the audio fixture, and a way to record which of them start
// and when.
class MusicTest : public AudioManagerTest {
protected:
    test::ScratchFolder folder;
    void SetUp() override {
        // The base makes the world's scene and resets the volumes; the tracks are added on top of
        // that.
        AudioManagerTest::SetUp();
        const std::pair<const char*, float> tracks[] = {{"T0", 0.5f}, {"T1", 0.75f}, {"T2", 0.5f}};
        int key = 60;
        // Each track gets its own note, 60 to 62, so their renditions differ in content and not
        // just in name.
        for (auto [name, seconds] : tracks)
            WriteTinyMidi(folder / ("music/" + std::string(name) + ".mid"), seconds, key++);
        Resources::Install(world, GameContentRegistry(), folder.path());
    }
    // The track names in the order they start, over `seconds`.
    std::vector<std::string> Listen(AudioManager& m, float seconds) {
        std::vector<std::string> heard;
        const AudioClip* last = nullptr;
        // Samples the music source once per frame at 60 frames a second. A start counts when the
        // clip differs from the last one or its time is under 1/120 second, half a frame: a clip
        // one frame old is already at 1/60, so no start is counted twice. The null last makes the
        // track already playing the first entry.
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            AudioSource* music = m.musicSource.Get();
            // A replay of the same clip restarts its time.
            if (music && (music->clip.get() != last || music->time() < 1.0f / 120.0f)) {
                last = music->clip.get();
                heard.push_back(music->clip->name);
            }
            world.RunFrames(1);
        }
        return heard;
    }
};

TEST_F(MusicTest, ThreeTracksPlayInOrderAndWrap) {
    AudioManager* m = MakeManager([](AudioManager& a) {
        a.playMusic = true;
        a.musicList = {{"T0"}, {"T1"}, {"T2"}};
    });
    ASSERT_EQ(m->musicClips().size(), 3u);
    EXPECT_TRUE(m->musicSource->ignoreListenerVolume);
    // With a tail of about half a second, the tracks last about 1, 1.25 and 1 seconds. They start
    // near 0, 1, 2.25, 3.25 and 4.25, which makes five starts in 5 seconds.
    EXPECT_EQ(Listen(*m, 5.0f), (std::vector<std::string>{"T0", "T1", "T2", "T0", "T1"}));
}

TEST_F(MusicTest, FastForwardDoesNotCutATrackShort) {
    AudioManager* m = MakeManager([](AudioManager& a) {
        a.playMusic = true;
        a.musicList = {{"T1"}, {"T0"}};
    });
    world.time.timeScale = 2.5f;
    // T1 lasts about 1.25 s with its tail; at 2.5 times game speed it must still get its real time.
    world.RunFrames(60);
    EXPECT_EQ(m->musicSource->clip->name, "T1");
}

TEST_F(MusicTest, ShuffleDrawsTracksFromTheList) {
    AudioManager* m = MakeManager([](AudioManager& a) {
        a.playMusic = true;
        a.shuffle = true;
        a.musicList = {{"T0"}, {"T1"}, {"T2"}};
    });
    // No track lasts much over 1.25 seconds, so 14 seconds bring about eleven starts or more, and
    // the minimum of 8 leaves room. The order is random, so only membership and variety are
    // checked.
    std::vector<std::string> heard = Listen(*m, 14.0f);
    ASSERT_GE(heard.size(), 8u);
    std::set<std::string> distinct(heard.begin(), heard.end());
    for (const std::string& name : heard)
        EXPECT_TRUE(name == "T0" || name == "T1" || name == "T2") << name;
    EXPECT_GE(distinct.size(), 2u) << "a shuffled list does not repeat one track for ever";
}

TEST_F(MusicTest, AMissingOrBrokenTrackIsLeftOutWithAWarning) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // manager reads it.
    std::ofstream(folder / "music/Bad.mid") << "not a midi file";
    AudioManager* m = MakeManager([](AudioManager& a) {
        a.playMusic = true;
        a.musicList = {{"Missing"}, {"T0"}, {"Bad"}};
    });
    ASSERT_EQ(m->musicClips().size(), 1u);
    EXPECT_EQ(m->musicClips()[0]->name, "T0");
    int refused = 0;
    // One warning is expected for the absent file and one for the unreadable one.
    for (const LogRecord& r : log.records)
        refused += r.message.rfind("Music track refused: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(refused, 2);
}

// What a device was asked to play: the clip, and how many samples it came with.
class MusicDevice : public AudioDevice {
public:
    bool playsFiles = false;
    // A device that plays files but cannot open this one (a broken sound font).
    bool refusesFiles = false;
    // Kept in call order and including refused calls. A count of 0 means the device was offered
    // the clip without rendered samples.
    std::vector<std::pair<std::string, size_t>> plays;
    // Returns the number of the call as a voice, from 1 up, or -1 for a refusal. A clip with a
    // MIDI file can play without samples only if the device plays files and does not refuse them;
    // otherwise it needs samples. A refused file therefore gives -1 on the first call and a voice
    // once it comes back rendered.
    int Play(const AudioClip& clip, float, bool) override {
        plays.emplace_back(clip.name, clip.samples.size());
        if (!clip.midiFile.empty() && playsFiles && !refusesFiles)
            return static_cast<int>(plays.size());
        return clip.samples.empty() ? -1 : static_cast<int>(plays.size());
    }
    void Stop(int) override {}
    void SetVolume(int, float) override {}
    void SetPaused(bool) override {}
    bool PlaysMusicFiles() const override { return playsFiles; }
};

TEST_F(MusicTest, WithoutADeviceNoTrackIsRenderedAndEachLastsAsItsRendition) {
    AudioManager* m = MakeManager([](AudioManager& a) {
        a.playMusic = true;
        a.musicList = {{"T0"}, {"T1"}, {"T2"}};
    });
    ASSERT_EQ(m->musicClips().size(), 3u);
    EXPECT_EQ(AudioSystem::Of(world).musicRenditions(), 0);
    for (const auto& clip : m->musicClips()) {
        SCOPED_TRACE(clip->name);
        EXPECT_TRUE(clip->samples.empty());
        // Rendered here separately, as the reference for the length the manager's sample-free clip
        // has to report.
        auto voiced = Midi::LoadClip(clip->midiFile);
        ASSERT_FALSE(voiced.IsError());
        // The track changes when the rendition would have ended.
        EXPECT_EQ(clip->frames(), voiced.Value()->samples.size());
        EXPECT_FLOAT_EQ(clip->length(), voiced.Value()->length());
    }
    EXPECT_TRUE(m->musicSource->isPlaying());
}

TEST_F(MusicTest, ADeviceWithoutASoundFontHearsEveryTrackAsItsRendition) {
    auto owned = std::make_unique<MusicDevice>();
    // The audio system takes ownership below, so this plain pointer is kept to read the recorded
    // plays.
    MusicDevice* device = owned.get();
    // Set before the manager wakes, since waking already starts the first track.
    AudioSystem::Of(world).SetDevice(std::move(owned));
    AudioManager* m = MakeManager([](AudioManager& a) {
        a.playMusic = true;
        a.musicList = {{"T0"}, {"T1"}, {"T2"}};
    });
    ASSERT_EQ(m->musicClips().size(), 3u);
    EXPECT_EQ(AudioSystem::Of(world).musicRenditions(), 3) << "each track once, the later ones on a worker";
    // T0, T1, T2 and T0 again.
    std::vector<std::string> heard = Listen(*m, 4.0f);
    ASSERT_GE(heard.size(), 4u);
    ASSERT_GE(device->plays.size(), 4u);
    for (const auto& [name, samples] : device->plays) {
        SCOPED_TRACE(name);
        auto voiced = Midi::LoadClip(folder / "music" / (name + ".mid"));
        ASSERT_FALSE(voiced.IsError());
        EXPECT_EQ(samples, voiced.Value()->samples.size()) << "the device got the whole rendition";
    }
    // Compares the sample values too, as equal counts alone would not show that the right track
    // was rendered.
    EXPECT_EQ(m->musicClips()[1]->samples, Midi::LoadClip(folder / "music/T1.mid").Value()->samples);
    EXPECT_EQ(AudioSystem::Of(world).musicRenditions(), 3) << "a replay renders nothing again";
    world.RunFrames(1);
}

TEST_F(MusicTest, ADeviceThatPlaysTheFilesGetsNoRenditionUnlessItRefusesOne) {
    for (bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "refuses the file" : "plays the file");
        // A fresh world for each pass gives the rendition count a start at 0. MakeManager works on
        // the fixture's world, so the setup is written out here.
        test::GameWorld other;
        World& w = other.world;
        w.CreateScene("Level");
        w.CreateObject("Main Camera")->AddComponent<AudioListener>();
        Resources::Install(w, GameContentRegistry(), folder.path());
        auto owned = std::make_unique<MusicDevice>();
        MusicDevice* device = owned.get();
        device->playsFiles = true;
        device->refusesFiles = refuses;
        AudioSystem::Of(w).SetDevice(std::move(owned));
        SceneObject* o = w.CreateObject("AudioManager", nullptr, Creation::Dormant);
        auto* m = o->AddComponent<AudioManager>();
        m->playMusic = true;
        m->musicList = {{"T0"}, {"T1"}};
        w.Wake(*o);
        ASSERT_TRUE(m->musicSource->isPlaying());
        // A refused file is offered twice: first with 0 samples, then with the full rendition. An
        // accepted one is offered once, and nothing is rendered.
        const std::vector<std::pair<std::string, size_t>> expected =
            refuses ? std::vector<std::pair<std::string, size_t>>{{"T0", 0}, {"T0", m->musicClips()[0]->frames()}}
                    : std::vector<std::pair<std::string, size_t>>{{"T0", 0}};
        EXPECT_EQ(device->plays, expected);
        EXPECT_EQ(AudioSystem::Of(w).musicRenditions(), refuses ? 1 : 0);
        EXPECT_TRUE(m->musicClips()[1]->samples.empty()) << "a track not played yet is not rendered";
        // There is one manager per run, so this one goes before the next pass wakes its own.
        w.Destroy(o);
        w.RunFrames(1);
    }
}

} // namespace
} // namespace vh
