// The start screen: first-start defaults written once, the sound toggle and its saved setting, the test
// gear button.
#include "meta/StartControl.h"

#include "meta/KeySave.h"
#include "meta/MetaFixture.h"
#include "meta/SoundVolumes.h"

namespace vh {
namespace {

using namespace std::chrono_literals;

// Loads the Start scene and checks what its control leaves in the save, the ledger and the sound
// volumes. The save carries over between loads and through Restart(), so a test can prepare keys,
// load the scene and see how the start treats them. The fixture's clock is moved by hand to tell a
// fresh time stamp from a kept one.
class StartControlTest : public test::MetaFixture {
protected:
    StartControl* LoadStart() {
        game.Load("Start");
        return game.world.FindObjectOfType<StartControl>();
    }
};

TEST_F(StartControlTest, AFreshInstallGetsEveryDefaultAndASecondStartChangesNone) {
    ASSERT_NE(LoadStart(), nullptr);
    for (const char* key : {"Gear", "Ads", "Tutorial", "KeyHighScore"})
        EXPECT_EQ(SavedInt(key), 0) << key;
    for (const char* key : {"KeydayCurrent", "KeyFirstPlay", "KeyHack"})
        EXPECT_EQ(save().LoadBool(key).Value(), false) << key;
    EXPECT_EQ(save().LoadDateTime("KeyLastDay").Value(), now);
    for (const char* key : KeySave::kUpgradeKeys)
        EXPECT_EQ(SavedInt(key), 0) << key;

    // The player plays on; the next start must keep all of it.
    ASSERT_FALSE(save().Save(3, "CannonDamage").IsError());
    ASSERT_FALSE(save().Save(12, "KeyHighScore").IsError());
    // Keeps the first stamp before the clock moves, so defaults written a second time would show
    // up as a later date.
    DateTime first = now;
    now += 26h;
    Restart();
    ASSERT_NE(LoadStart(), nullptr);
    EXPECT_EQ(save().LoadDateTime("KeyLastDay").Value(), first);
    EXPECT_EQ(SavedInt("CannonDamage"), 3);
    EXPECT_EQ(SavedInt("KeyHighScore"), 12);
}

TEST_F(StartControlTest, DeletingOnlyGearRewritesEveryDefault) {
    ASSERT_NE(LoadStart(), nullptr);
    ASSERT_FALSE(save().Save(4, "BeamStun").IsError());
    ASSERT_FALSE(save().Save(2, "Tutorial").IsError());
    // A missing "Gear" key alone marks a first start: BeamStun 4 and Tutorial 2 both fall back to
    // 0 and the day is stamped again.
    ASSERT_FALSE(save().Delete("Gear").IsError());
    now += 1h;
    StartControl::WriteFirstStartDefaults(save(), now);
    EXPECT_EQ(SavedInt("BeamStun"), 0);
    EXPECT_EQ(SavedInt("Tutorial"), 0);
    EXPECT_EQ(save().LoadDateTime("KeyLastDay").Value(), now);
}

TEST_F(StartControlTest, TheSoundTogglePressedFromEachSavedState) {
    struct Case {
        const char* name;
        // Empty means that the key is absent, which is different from a stored 0.
        std::optional<int> saved;
        int presses;
        std::optional<int> savedAfter;
        const char* label;
        float volume;
    };
    const Case cases[] = {
        // Nothing writes "Audio" before the first press: a missing key stands for on.
        {"fresh install, one press", std::nullopt, 1, 0, "Sound Off", 0.0f},
        {"fresh install, two presses", std::nullopt, 2, 1, "Sound On", 1.0f},
        {"on, two presses", 1, 2, 1, "Sound On", 1.0f},
        {"off, one press", 0, 1, 1, "Sound On", 1.0f},
        // A value that is neither makes the toggle do nothing; the start applies it as on.
        {"unknown value", 7, 1, 7, "Sound On", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one save, so the value left by the case before has to go first.
        ASSERT_FALSE(save().Delete("Audio").IsError());
        if (c.saved) {
            ASSERT_FALSE(save().Save(*c.saved, "Audio").IsError());
        }
        StartControl* start = LoadStart();
        ASSERT_NE(start, nullptr);
        // With no key, two presses go from on to 0 and then to 1.
        for (int i = 0; i < c.presses; ++i)
            Press("AudioBtn");
        // Asks whether the key exists before reading it, so an absent key compares as empty.
        EXPECT_EQ(save().Exists("Audio") ? std::optional<int>(SavedInt("Audio")) : std::nullopt, c.savedAfter);
        EXPECT_EQ(TextNamed("AudioText")->text, c.label);
        EXPECT_EQ(SoundVolumes::sfxVolume(), c.volume);
        EXPECT_EQ(SoundVolumes::musicVolume(), c.volume);
    }
}

TEST_F(StartControlTest, TheSavedSoundSettingIsAppliedWhenTheGameStarts) {
    ASSERT_FALSE(save().Save(0, "Audio").IsError());
    // The volumes are static and may be left at 0 by an earlier test. Starting from 1 proves that
    // the load silenced them.
    SoundVolumes::SetSFXVolume(1.0f);
    SoundVolumes::SetMusicVolume(1.0f);
    ASSERT_NE(LoadStart(), nullptr);
    EXPECT_EQ(TextNamed("AudioText")->text, "Sound Off");
    EXPECT_EQ(SoundVolumes::sfxVolume(), 0.0f);
    EXPECT_EQ(SoundVolumes::musicVolume(), 0.0f);
}

TEST_F(StartControlTest, AddGearPaysIntoTheLedgerNotTheSavedCounter) {
    StartControl* start = LoadStart();
    ASSERT_NE(start, nullptr);
    start->AddGear();
    start->AddGear();
    // Two calls bring the ledger to 200000, while the saved key keeps the 0 from the first-start
    // defaults.
    EXPECT_EQ(Gears(), 200000);
    EXPECT_EQ(SavedInt("Gear"), 0);
}

} // namespace
} // namespace vh
