// Sound recipes and MIDI music read from content: faults named by file and field, the shipped files sound.
#include "platform/World.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MidiFile.h"
#include "platform/audio/SoundSynth.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vh {
namespace {

// Built from a path fixed at compile time, so the tests find the content whatever directory they
// are run from.
const std::filesystem::path kContent = std::filesystem::path(VH_SOURCE_DIR) / "content";

// Root mean square loudness of the samples from `from` up to, but not including, `to`. The end is
// clamped to the clip and an empty range gives 0, so a window past the end counts as silence and
// fails the loudness checks instead of reading out of bounds.
double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST(SoundRecipeTest, BrokenRecipesAreRefusedWithTheFieldNamed) {
    // `pointer` is the JSON path the error must name. It is empty for text that does not parse at
    // all, and stops at the layer where the expected message blames the layer rather than one
    // field.
    struct Case {
        const char* text;
        const char* pointer;
    };
    const Case cases[] = {
        {R"({"sounds": 3})", "/sounds"},
        {R"({"sounds": [{"layers": [{"kind": "tone"}]}]})", "/sounds/0/name"},
        {R"({"sounds": [{"name": "a", "layers": []}]})", "/sounds/0/layers"},
        {R"({"sounds": [{"name": "a", "layers": [{"kind": "flute"}]}]})", "/sounds/0/layers/0/kind"},
        {R"({"sounds": [{"name": "a", "layers": [{"pitch": 3}]}]})", "/sounds/0/layers/0/pitch"},
        {R"({"sounds": [{"name": "a", "layers": [{"gain": "loud"}]}]})", "/sounds/0/layers/0/gain"},
        {R"({"sounds": [{"name": "a", "layers": [{"duration": -1}]}]})", "/sounds/0/layers/0"},
        {R"({"sounds": [{"name": "a", "layers": [{"from": 0}]}]})", "/sounds/0/layers/0"},
        {R"({"sounds": [{"name": "a", "volume": 2, "layers": [{}]}]})", "/sounds/0/volume"},
        {R"({"sounds": [{"name": "a", "layers": [{}]}, {"name": "a", "layers": [{}]}]})", "/sounds/1/name"},
        {R"({"sounds": [{"name": "a", "colour": 1, "layers": [{}]}]})", "/sounds/0/colour"},
        {R"({"sounds": [)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = SoundSynth::ParseRecipes(c.text, "Broken.json");
        ASSERT_TRUE(parsed.IsError());
        // Searching backwards from position 0 can only match at the very start, so this is a test
        // for a prefix. The colon after the path makes it exact: an error at /sounds/0/name does
        // not pass for one at /sounds/0.
        EXPECT_EQ(parsed.GetError().message.rfind(std::string("Broken.json: ") + c.pointer + ":", 0), 0u)
            << parsed.GetError().message;
    }
}

TEST(SoundRecipeTest, ALayerSoundsOnlyInItsOwnTime) {
    auto parsed = SoundSynth::ParseRecipes(
        R"({"sounds": [{"name": "late", "volume": 0.5,
            "layers": [{"kind": "square", "start": 0.2, "duration": 0.1, "from": 440, "gain": 0.5, "decay": 1}]}]})",
        "Late.json");
    ASSERT_FALSE(parsed.IsError()) << parsed.GetError().message;
    const SoundRecipe& r = parsed.Value()[0];
    // A recipe lasts until its latest layer ends, here 0.2 + 0.1 seconds.
    EXPECT_FLOAT_EQ(r.seconds(), 0.3f);
    EXPECT_FLOAT_EQ(r.volume, 0.5f);
    auto clip = SoundSynth::Render(r);
    // A tenth of a second is 4410 samples, so the layer covers samples 8820 to 13230.
    const size_t at = 44100 / 10;
    // Exactly zero is expected, not just quiet. The window ends 10 samples early to leave room for
    // rounding of the start time.
    EXPECT_EQ(Rms(clip->samples, 0, 2 * at - 10), 0.0) << "silent before its start";
    // Leaves out the first 100 and the last 500 samples of the layer, where the sound may still be
    // rising or already fading.
    EXPECT_GT(Rms(clip->samples, 2 * at + 100, 3 * at - 500), 3000.0);
}

TEST(SoundRecipeTest, EveryShippedSoundLoadsAndIsAudible) {
    World world;
    AudioSystem& audio = AudioSystem::Of(world);
    // Loads into this world's own package, which is where the names are looked up below.
    auto loaded = audio.LoadSoundContent(kContent);
    ASSERT_FALSE(loaded.IsError()) << loaded.GetError().message;
    const char* names[] = {"Shoot_Cannon", "Shoot_GunJet", "Shoot_Laser",    "Shoot_Slow",
                           "Shoot_Bomb",   "Shoot_Beam",   "Shoot_Sunray",   "Shoot_Quake",
                           "Shoot_Rifle",  "Explosion",    "Buiding",        "Constructed",
                           "UpgradeTower", "Sell",         "TowerDestroyed", "CreepDeath",
                           "CreepEnd",     "LifeLost",     "NewWave",        "WaveCleared",
                           "Victory",      "Lose",         "Click",          "AbilityActivated",
                           "EnergyFull",   "FPSMode",      "FPSReload",      "FPSSwitchWeapon",
                           "PerkPurchased"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const AudioPackage::Item* item = audio.package().Find(name);
        ASSERT_NE(item, nullptr);
        ASSERT_GT(item->clip->length(), 0.03f);
        // Averaged over the whole clip, quiet tail included, so the bar is far lower than a peak
        // or a steady stretch would reach.
        EXPECT_GT(Rms(item->clip->samples, 0, item->clip->samples.size()), 500.0);
    }
}

TEST(MidiTest, TheShippedTracksHaveNotesAndVoiceThemWithoutASoundFont) {
    for (const char* track : {"Outpost", "Siege", "Clearing"}) {
        SCOPED_TRACE(track);
        auto song = Midi::Load(kContent / "music" / (std::string(track) + ".mid"));
        ASSERT_FALSE(song.IsError()) << song.GetError().message;
        EXPECT_GT(song.Value().length, 30.0f);
        EXPECT_GT(song.Value().notes.size(), 200u);
        bool drums = false;
        for (const MidiNote& n : song.Value().notes) {
            ASSERT_GE(n.duration, 0.0f);
            // No note may outlast the song; the small allowance covers rounding when start and
            // duration are added.
            ASSERT_LE(n.start + n.duration, song.Value().length + 1e-3f);
            // Channels are counted from 0, so 9 is the channel General MIDI keeps for percussion.
            drums = drums || n.channel == 9;
        }
        EXPECT_TRUE(drums);
        auto clip = Midi::LoadClip(kContent / "music" / (std::string(track) + ".mid"));
        ASSERT_FALSE(clip.IsError());
        // The clip carries the path of its MIDI file as well as rendered samples, and both are
        // checked.
        EXPECT_FALSE(clip.Value()->midiFile.empty());
        // Every second of the rendition has sound.
        const auto& pcm = clip.Value()->samples;
        // Only whole seconds are measured: a song of 30.4 seconds gives 30 windows and its last
        // 0.4 seconds are skipped. The bound comes from the song and not the samples, so a
        // rendition that stops early reads as silence and fails.
        for (size_t s = 0; s + 44100 <= static_cast<size_t>(song.Value().length * 44100); s += 44100)
            EXPECT_GT(Rms(pcm, s, s + 44100), 300.0) << "second " << s / 44100;
    }
}

TEST(MidiTest, TempoChangesAndBrokenFilesAreRead) {
    // Two quarter notes at 96 ticks per beat: the first at 120 bpm, then 60 bpm.
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 0};
    // Each event begins with its delay in ticks, and 0x60 is 96, one beat. The tempo change has a
    // delay of 0 after the first note ends, so it affects only the second note.
    std::vector<uint8_t> track = {0x00, 0x90, 60,   100,  0x60, 0x80, 60,   0, // beat 1
                                  0x00, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40,    // 1 000 000 us a beat
                                  0x00, 0x90, 62,   100,  0x60, 0x90, 62,   0, 0x00, 0xff, 0x2f, 0x00}; // off as on 0
    // Bytes 18 to 21 hold the track length, highest byte first. The track has 27 bytes, so filling
    // the last one is enough; a track over 255 bytes would need more of them.
    bytes[21] = static_cast<uint8_t>(track.size());
    bytes.insert(bytes.end(), track.begin(), track.end());
    auto song = Midi::Parse(bytes, "tempo.mid");
    ASSERT_FALSE(song.IsError()) << song.GetError().message;
    ASSERT_EQ(song.Value().notes.size(), 2u);
    // No tempo is set before this note, so the MIDI default of 120 beats a minute applies and a
    // beat lasts 0.5 seconds.
    EXPECT_NEAR(song.Value().notes[0].duration, 0.5f, 1e-4f);
    EXPECT_NEAR(song.Value().notes[1].start, 0.5f, 1e-4f);
    EXPECT_NEAR(song.Value().notes[1].duration, 1.0f, 1e-4f);
    // Half a second for the first beat and a full one for the second.
    EXPECT_NEAR(song.Value().length, 1.5f, 1e-4f);

    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The chunk still announces 27 bytes but only 21 are left.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 6);
    std::vector<uint8_t> format2 = bytes;
    // The low byte of the format field; everything else in the file stays valid, so only the
    // format can be the reason for the refusal.
    format2[9] = 2;
    const Case cases[] = {
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a MIDI file (no MThd header)"},
        {truncated, "track 0 runs past the end of the file"},
        {format2, "only MIDI formats 0 and 1 are played"},
    };
    for (const Case& c : cases) {
        auto broken = Midi::Parse(c.bytes, "bad.mid");
        ASSERT_TRUE(broken.IsError()) << c.reason;
        EXPECT_EQ(broken.GetError().message, std::string("bad.mid: ") + c.reason);
    }
}

TEST(SpatialSoundTest, ATowerAcrossTheMapIsQuieterThanOneBesideTheCamera) {
    World world;
    SceneObject* camera = world.CreateObject("Camera");
    camera->AddComponent<AudioListener>();
    camera->transform().SetPosition({0, 10, 0});
    AudioPackage& package = AudioSystem::Of(world).package();
    struct Case {
        Vector3 at;
        float gain;
    };
    // Beyond the full-volume distance the expected gains equal 8 divided by the distance: {0, 0,
    // 6} is sqrt(100 + 36) = 11.66 from the camera, and 8 / 11.66 = 0.686. The rows must stay
    // ordered from near to far for the comparison with the previous gain.
    const Case cases[] = {
        {{0, 10, 0}, 1.0f},   {{0, 4, 0}, 1.0f}, // within the full-volume distance
        {{0, 0, 6}, 0.6860f}, {{30, 0, 30}, 0.1835f}, {{0, 10, 88}, 0.0909f},
    };
    // Above any expected gain, so the first row passes the comparison.
    float previous = 2.0f;
    for (const Case& c : cases) {
        AudioSource* s = package.PlayAt(world, "shoot", c.at);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->spatial);
        EXPECT_NEAR(s->DistanceGain(), c.gain, 1e-3f);
        EXPECT_LE(s->DistanceGain(), previous) << "never louder further away";
        previous = s->DistanceGain();
    }
    // Without a listener nothing is attenuated.
    world.Destroy(camera);
    world.RunFrames(1);
    // With the camera still there this sound would be about 100 units away and nearly silent.
    EXPECT_FLOAT_EQ(package.PlayAt(world, "shoot", {100, 0, 0})->DistanceGain(), 1.0f);
}

} // namespace
} // namespace vh
