// Audio sources, the listener volume and the audio package without a device, and with a recording device.
#include "platform/audio/AudioSource.h"

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace vh {
namespace {

// Remembers what a real device would have been told.
class RecordingDevice : public AudioDevice {
public:
    // Aggregate initialisation from three values in Play leaves `stopped` at its default of false.
    struct Voice {
        std::string clip;
        float volume;
        bool loop;
        bool stopped = false;
    };
    // Plain pointers to variables of the test: the device itself is handed over to the audio
    // system, so the test could not read a map held inside it.
    std::map<int, Voice>* voices;
    bool* paused;
    RecordingDevice(std::map<int, Voice>* v, bool* p) : voices(v), paused(p) {}
    int Play(const AudioClip& clip, float volume, bool loop) override {
        // Ids count up from 0 in the order of the Play calls, because entries are never erased.
        // Stop only sets a flag for this reason: were voice 0 erased while voice 1 remained, the
        // size would be 1 again and the next Play would overwrite voice 1.
        int id = static_cast<int>(voices->size());
        (*voices)[id] = {clip.name, volume, loop};
        return id;
    }
    // The lookup creates an entry for an id that Play never returned, which would also shift the
    // ids given out after it.
    void Stop(int voice) override { (*voices)[voice].stopped = true; }
    void SetVolume(int voice, float volume) override { (*voices)[voice].volume = volume; }
    void SetPaused(bool p) override { *paused = p; }
};

// Makes a silent clip whose only useful property is its length: 0.5 seconds gives 22050 samples,
// with any fraction of a sample cut off.
std::shared_ptr<AudioClip> ClipOfSeconds(float seconds) {
    return std::make_shared<AudioClip>("tone", std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 0));
}

// One row of the table: how long the game runs after Play, at what speed, and whether the
// half-second clip should still be playing then.
struct PlayCase {
    const char* name;
    float timeScale;
    bool loop;
    int frames;
    bool expectPlaying;
};

class AudioPlayTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(AudioPlayTest, IsPlayingFollowsClipLengthInGameTime) {
    const PlayCase& c = GetParam();
    World w;
    auto* source = w.CreateObject("Speaker")->AddComponent<AudioSource>();
    source->clip = ClipOfSeconds(0.5f);
    source->loop = c.loop;
    w.time.timeScale = c.timeScale;
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // At 60 frames a second the clip lasts 30 frames of game time. A time scale of 2.5 covers 13 *
    // 2.5 / 60 = 0.54 seconds, past the end, while a scale of 0 makes no progress however many
    // frames run.
    w.RunFrames(c.frames);
    EXPECT_EQ(source->isPlaying(), c.expectPlaying);
}

// The two cases at scale 1 around the end sit at 29 and 31 frames, so the exact answer on frame 30
// is left open.
INSTANTIATE_TEST_SUITE_P(AudioSource, AudioPlayTest,
                         ::testing::Values(PlayCase{"HalfwayAtScale1", 1.0f, false, 15, true},
                                           PlayCase{"JustBeforeEnd", 1.0f, false, 29, true},
                                           PlayCase{"EndedAtScale1", 1.0f, false, 31, false},
                                           PlayCase{"PausedGameNeverEnds", 0.0f, false, 120, true},
                                           PlayCase{"FastForwardEndsSooner", 2.5f, false, 13, false},
                                           PlayCase{"LoopKeepsPlaying", 1.0f, true, 120, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AudioSourceTest, StopWithoutClipAndDeactivation) {
    World w;
    SceneObject* o = w.CreateObject("Speaker");
    auto* source = o->AddComponent<AudioSource>();
    source->Play();
    EXPECT_FALSE(source->isPlaying()); // no clip
    source->clip = ClipOfSeconds(1.0f);
    source->Play();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    // Started again first, so that the deactivation, and not the earlier Stop, is what ends the
    // playing.
    o->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST(AudioSourceTest, DeviceHearsPlayStopAndListenerVolume) {
    // The device writes into these until the world tears its sources down, so they must outlive it.
    std::map<int, RecordingDevice::Voice> voices;
    bool paused = false;
    World w;
    AudioSystem::Of(w).SetDevice(std::make_unique<RecordingDevice>(&voices, &paused));
    // Set before any source plays, so the volume given to Play on the device must already include
    // it.
    AudioListener::SetVolume(w, 0.5f);
    auto* sfx = w.CreateObject("Sfx")->AddComponent<AudioSource>();
    sfx->clip = ClipOfSeconds(1.0f);
    sfx->SetVolume(0.8f);
    auto* music = w.CreateObject("Music")->AddComponent<AudioSource>();
    music->clip = ClipOfSeconds(1.0f);
    music->ignoreListenerVolume = true;
    music->loop = true;
    sfx->Play();
    music->Play();
    // Stops the test here if a voice is missing, since indexing the map below would quietly create
    // one. Voice 0 is `sfx` and voice 1 is `music`, after the order of the Play calls.
    ASSERT_EQ(voices.size(), 2u);
    // The source's volume times the listener's: 0.8 * 0.5 = 0.4. The music skips the second factor
    // and keeps its own volume of 1.
    EXPECT_FLOAT_EQ(voices[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(voices[1].volume, 1.0f);
    EXPECT_TRUE(voices[1].loop);
    AudioListener::SetVolume(w, 2.0f); // clamped
    EXPECT_FLOAT_EQ(AudioListener::volume(w), 1.0f);
    // The voice that is already sounding is told the new product, 0.8 * 1.0, without being played
    // again.
    EXPECT_FLOAT_EQ(voices[0].volume, 0.8f);
    sfx->Stop();
    EXPECT_TRUE(voices[0].stopped);
    EXPECT_FALSE(voices[1].stopped);
    AudioSystem::Of(w).SetPaused(true);
    EXPECT_TRUE(paused);
}

TEST(AudioPackageTest, PlaysNamedItemAtPositionAndCleansUp) {
    World w;
    // No device is set and no content is loaded in this world, so the items come from what the
    // package has by itself and the playing is tracked by game time alone.
    AudioPackage& package = AudioSystem::Of(w).package();
    AudioSource* s = package.PlayAt(w, "NewWave", {1, 2, 3});
    ASSERT_NE(s, nullptr);
    // A Ref turns null when its object is destroyed, so it can tell later whether the holder was
    // put to sleep or removed.
    Ref<SceneObject> holder(&s->sceneObject());
    EXPECT_EQ(s->transform().position().y, 2.0f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(holder->name, "One shot audio (NewWave)");
    // A second sound while the first plays needs a holder of its own.
    AudioSource* other = package.PlayAt(w, "Sell", {});
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, s);
    const float length = std::max(s->clip->length(), other->clip->length());
    // Long enough for the longer of the two clips. The extra two frames make up for the fraction
    // lost in the cast and for the frame in which the end is noticed.
    w.RunFrames(static_cast<int>(length * 60.0f) + 2);
    // Both fell asleep when their clips had played, off the device's list.
    ASSERT_TRUE(holder != nullptr);
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(AudioSystem::Of(w).playing().empty());
    EXPECT_EQ(package.playingOneShots(), 0u);
    EXPECT_EQ(package.sleepingOneShots(), 2u);

    // A later sound wakes a sleeper, under the new item's name and at the new place, and plays it whole.
    const size_t objects = w.FindObjectsOfType<AudioSource>(true).size();
    AudioSource* again = package.PlayAt(w, "shoot", {4, 5, 6});
    ASSERT_NE(again, nullptr);
    // Either sleeper will do; the order in which they are woken is not part of the contract.
    EXPECT_TRUE(again == s || again == other);
    EXPECT_TRUE(again->sceneObject().activeSelf());
    EXPECT_TRUE(again->isPlaying());
    EXPECT_EQ(again->clip.get(), package.Find("shoot")->clip.get());
    EXPECT_TRUE(again->spatial);
    EXPECT_EQ(again->sceneObject().name, "One shot audio (shoot)");
    EXPECT_EQ(again->transform().position().z, 6.0f);
    EXPECT_EQ(w.FindObjectsOfType<AudioSource>(true).size(), objects);
    EXPECT_EQ(package.sleepingOneShots(), 1u);

    // A sleeper destroyed with its scene is not handed out again.
    AudioSource* sleeper = again == s ? other : s;
    Ref<SceneObject> gone(&sleeper->sceneObject());
    w.Destroy(&sleeper->sceneObject());
    // Destruction takes effect during a frame, so the Ref is only null after this.
    w.RunFrames(1);
    ASSERT_TRUE(gone == nullptr);
    AudioSource* fresh = package.PlayAt(w, "shoot", {});
    ASSERT_NE(fresh, nullptr);
    // Compared with the source in use rather than the destroyed one, whose address may have been
    // given to the new source.
    EXPECT_NE(fresh, again);
    EXPECT_TRUE(fresh->isPlaying());

    LogCapture log;
    EXPECT_EQ(AudioSystem::Of(w).package().PlayAt(w, "Nope", {}), nullptr);
    EXPECT_TRUE(log.Contains("No sound item named 'Nope'"));
}

TEST(AudioListenerTest, MainIsTheFirstHeardListenerInSceneOrder) {
    World w;
    w.CreateScene("Level");
    EXPECT_EQ(AudioListener::main(w), nullptr);

    // Woken after the second, but first in scene order.
    SceneObject* first = w.CreateObject("LevelCamera");
    // Made inactive before the component is added, so this listener wakes only when the object is
    // activated below, after the other one.
    first->SetActive(false);
    auto* a = first->AddComponent<AudioListener>();
    auto* b = w.CreateObject("FpsCamera")->AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::main(w), b);
    first->SetActive(true);
    EXPECT_EQ(AudioListener::main(w), a);

    a->SetEnabled(false);
    EXPECT_EQ(AudioListener::main(w), b);
    // Coming back on must not put the listener behind the other one: its place follows the scene
    // and not the time it was enabled. The same is checked for deactivating its object.
    a->SetEnabled(true);
    first->SetActive(false);
    EXPECT_EQ(AudioListener::main(w), b);
    first->SetActive(true);
    EXPECT_EQ(AudioListener::main(w), a);

    w.Destroy(first);
    w.RunFrames(1);
    EXPECT_EQ(AudioListener::main(w), b);
    b->SetEnabled(false);
    EXPECT_EQ(AudioListener::main(w), nullptr);
    // Enabled again so that the null at the end comes from the destruction and not from the
    // listener being off.
    b->SetEnabled(true);
    // This destroys the component alone, where the earlier call destroyed a whole object; both
    // must take the listener out.
    w.Destroy(b);
    w.RunFrames(1);
    EXPECT_EQ(AudioListener::main(w), nullptr);
}

TEST(AudioListenerTest, ListenersOfTemplatesAndOtherWorldsAreNotHeard) {
    World w;
    w.CreateScene("Level");
    Scene& templates = w.CreateHiddenScene("Templates");
    w.CreateObjectInScene(templates, "Template")->AddComponent<AudioListener>();
    World other;
    other.CreateScene("Other");
    auto* elsewhere = other.CreateObject("Elsewhere")->AddComponent<AudioListener>();
    // Two listeners exist by now, one in a hidden scene and one in another world, and neither
    // counts for this world.
    EXPECT_EQ(AudioListener::main(w), nullptr);
    EXPECT_EQ(AudioListener::main(other), elsewhere);

    // Kept across scene loads, it is still heard.
    SceneObject* kept = w.CreateObject("Kept");
    auto* listener = kept->AddComponent<AudioListener>();
    w.DontDestroyOnLoad(kept);
    EXPECT_EQ(AudioListener::main(w), listener);
}

TEST(SoundSynthTest, EveryEffectIsShortAudibleAndRepeatable) {
    for (std::string_view name : SoundSynth::EffectNames()) {
        SCOPED_TRACE(std::string(name));
        auto clip = SoundSynth::Make(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LT(clip->length(), 1.5f);
        // Held as an int because the magnitude of the lowest sample, 32768, does not fit in 16
        // bits.
        int peak = 0;
        for (int16_t v : clip->samples)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 3000);
        // Fades out: the last sample is near silence, so the sound never ends in a click.
        EXPECT_LT(std::abs(static_cast<int>(clip->samples.back())), 2000);
        // Making the same effect twice must give identical samples, so any noise in it has to come
        // from a fixed sequence.
        EXPECT_EQ(SoundSynth::Make(name)->samples, clip->samples);
    }
    EXPECT_EQ(SoundSynth::Make("nothing"), nullptr);
}

} // namespace
} // namespace vh
