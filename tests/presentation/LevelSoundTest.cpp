// A level heard through the sound device: the first seconds of the defence level are mixed by SDL's disk
// driver into memory in step with the game, and a wave start, a shot and a creep death each raise the sound
// at their frames while the music plays under them.
#include "../support/GameWorld.h"
#include "core/Kelvo.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/SdlAudioDevice.h"
#include "presentation/AudioManager.h"
#include "waves/SpawnManager.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vh {
namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kSamplesPerFrame = 44100 / kFramesPerSecond;

struct Heard {
    std::vector<int16_t> stereo;
    std::vector<int> waveFrames, shotFrames, deathFrames;
    // Other sounding events: towers destroyed, creeps at the end, life lost.
    std::vector<int> otherFrames;
    bool ok = false;

    // Root mean square over frames [from, to).
    double Rms(int from, int to) const {
        size_t a = static_cast<size_t>(std::max(from, 0)) * kSamplesPerFrame * 2;
        size_t b = std::min(stereo.size(), static_cast<size_t>(std::max(to, 0)) * kSamplesPerFrame * 2);
        double sum = 0;
        for (size_t i = a; i < b; ++i)
            sum += static_cast<double>(stereo[i]) * stereo[i];
        return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
    }
};

// Plays the level for `seconds` with the given volumes; shots can be muted to hear what else happens.
Heard Listen(float seconds, float sfx, float music, bool muteShots,
             SdlAudioDevice::Music midi = SdlAudioDevice::Music::SoundFont) {
    Heard heard;
    AudioManager::sfxVolume = sfx;
    AudioManager::musicVolume = music;
    test::GameWorld game(3);
    auto device = SdlAudioDevice::OpenCapture(midi);
    if (!device) {
        ADD_FAILURE() << "SDL's disk audio driver did not open";
        return heard;
    }
    SdlAudioDevice* capture = device.get();
    AudioSystem::Of(game.world).SetDevice(std::move(device));
    if (muteShots) {
        auto bolt = Resources::Load(game.world, "Shots/Bolt");
        EXPECT_FALSE(bolt.IsError());
        if (!bolt.IsError())
            bolt.Value()->GetComponent<SoundOnEnable>()->volume = 0.0f;
    }
    int frame = 0;
    std::vector<EventToken> tokens;
    tokens.push_back(Kelvo::onNewWaveE.Subscribe([&](int) { heard.waveFrames.push_back(frame); }));
    tokens.push_back(Kelvo::onCreepDestroyedE.Subscribe([&](UnitCreep*) { heard.deathFrames.push_back(frame); }));
    tokens.push_back(Kelvo::onTowerDestroyedE.Subscribe([&](UnitTower*) { heard.otherFrames.push_back(frame); }));
    tokens.push_back(Kelvo::onCreepDestinationE.Subscribe([&](UnitCreep*) { heard.otherFrames.push_back(frame); }));
    tokens.push_back(Kelvo::onLifeE.Subscribe([&](int) { heard.otherFrames.push_back(frame); }));
    game.Load("Defence Test");
    size_t shotsActive = 0;
    for (frame = 0; frame < static_cast<int>(seconds * kFramesPerSecond); ++frame) {
        // The player starts the first wave after a second, so the level is heard quiet first.
        if (frame == kFramesPerSecond)
            SpawnManager::Spawn();
        game.world.StepFrame(1.0 / kFramesPerSecond);
        // A shot is heard from the frame its object comes into use.
        size_t active = game.world.FindObjectsOfType<SoundOnEnable>().size();
        if (active > shotsActive)
            heard.shotFrames.push_back(frame);
        shotsActive = active;
        capture->Advance(kSamplesPerFrame);
    }
    heard.stereo = capture->Captured();
    tokens.clear();
    AudioSystem::Of(game.world).SetDevice(nullptr);
    heard.ok = true;
    return heard;
}

// The first event frame heard from quiet (earlier sounds have faded) with none of `others` close to it, so
// what rises after it is its own sound.
int FirstFromQuiet(const Heard& h, const std::vector<int>& frames, const std::vector<const std::vector<int>*>& others) {
    for (int f : frames) {
        bool alone = h.Rms(f - 6, f) < 100.0;
        for (const auto* list : others) {
            for (int o : *list)
                alone = alone && (o == f ? &frames == list : (o < f - 2 || o > f + 6));
        }
        if (alone)
            return f;
    }
    return -1;
}

class LevelSoundTest : public ::testing::Test {
protected:
    void TearDown() override {
        AudioManager::sfxVolume = 0.75f;
        AudioManager::musicVolume = 0.75f;
    }
};

TEST_F(LevelSoundTest, AWaveStartAShotAndACreepDeathAreHeardAtTheirFramesOverTheMusic) {
    // The first shot heard alone comes within 3 s, the first creep death heard alone within 18 s.
    const float seconds = 4.0f, longer = 18.0f;
    Heard effects = Listen(seconds, 1.0f, 0.0f, false);
    ASSERT_TRUE(effects.ok);
    // Mixed in whole chunks: at least every frame's samples, at most one chunk more.
    const size_t asked = static_cast<size_t>(seconds * kFramesPerSecond) * kSamplesPerFrame * 2;
    ASSERT_GE(effects.stereo.size(), asked);
    ASSERT_LE(effects.stereo.size(), asked + 2 * 1024);
    ASSERT_FALSE(effects.waveFrames.empty());
    ASSERT_FALSE(effects.shotFrames.empty());
    ASSERT_FALSE(effects.deathFrames.empty());

    // Before the first wave the level is silent without its music.
    int wave = effects.waveFrames.front();
    EXPECT_LT(effects.Rms(0, wave), 50.0);
    EXPECT_GT(effects.Rms(wave, wave + 6), 1500.0) << "wave start at frame " << wave;

    int shot =
        FirstFromQuiet(effects, effects.shotFrames, {&effects.waveFrames, &effects.deathFrames, &effects.otherFrames});
    ASSERT_GE(shot, 0) << "a shot heard from quiet";
    EXPECT_GT(effects.Rms(shot, shot + 6), 1000.0) << "shot at frame " << shot;

    // Without the shots' sound, a creep's death stands out.
    Heard quietShots = Listen(longer, 1.0f, 0.0f, true);
    ASSERT_TRUE(quietShots.ok);
    int death = FirstFromQuiet(quietShots, quietShots.deathFrames, {&quietShots.waveFrames, &quietShots.otherFrames});
    ASSERT_GE(death, 0) << "a death heard from quiet";
    EXPECT_GT(quietShots.Rms(death, death + 6), 1000.0) << "death at frame " << death;

    // The music alone plays all along, under each of those moments.
    Heard music = Listen(longer, 0.0f, 1.0f, false);
    ASSERT_TRUE(music.ok);
    for (int second = 0; second < static_cast<int>(longer); ++second)
        EXPECT_GT(music.Rms(second * 60, second * 60 + 60), 300.0) << "second " << second;
    for (int f : {wave, shot, death})
        EXPECT_GT(music.Rms(f, f + 30), 300.0) << "music under frame " << f;
}

TEST_F(LevelSoundTest, TheSameRunGivesTheSameSamples) {
    Heard a = Listen(3.0f, 1.0f, 1.0f, false, SdlAudioDevice::Music::Rendition);
    Heard b = Listen(3.0f, 1.0f, 1.0f, false, SdlAudioDevice::Music::Rendition);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.waveFrames, b.waveFrames);
    EXPECT_GT(a.Rms(0, 180), 300.0);
    EXPECT_TRUE(a.stereo == b.stereo) << "mixed in step with the game, sample for sample";
}

} // namespace
} // namespace vh
