// Every button sound of the shipped screens names a sound the scene can play, and a press is heard.
#include "meta/LoadingControl.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/Button.h"
#include "presentation/AudioManager.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>
#include <string>

namespace vh::test {
namespace {

// Loads a shipped scene in a new world for each parameter, checks every ButtonSound it finds
// against the audio package, then raises one button's click and looks for its clip among the
// playing sources. The log capture starts before the load, so a missing-sound message from the
// load or from the press fails the test too.
class ButtonSoundTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ButtonSoundTest, EveryButtonSoundIsAKnownItemAndAPressPlaysIt) {
    GameWorld g;
    g.world.input.screenWidth = 1280;
    g.world.input.screenHeight = 720;
    LogCapture log;
    g.Load(GetParam());
    g.world.RunFrames(2, 1.0 / 60.0);

    const AudioPackage& package = AudioSystem::Of(g.world).package();
    std::vector<ButtonSound*> sounds = g.world.FindObjectsOfType<ButtonSound>(true);
    ASSERT_FALSE(sounds.empty());
    ButtonSound* pressed = nullptr;
    for (ButtonSound* s : sounds) {
        EXPECT_NE(package.Find(s->sound.name), nullptr) << s->sceneObject().name << " sounds '" << s->sound.name << "'";
        // The list may hold sounds that are disabled or sit on an object without a Button. The
        // first that can really be clicked is kept for the press.
        if (!pressed && s->isActiveAndEnabled() && s->GetComponent<Button>())
            pressed = s;
    }
    ASSERT_NE(pressed, nullptr);
    const AudioPackage::Item* item = package.Find(pressed->sound.name);
    ASSERT_NE(item, nullptr);

    // A press may name the next scene for the loading screen; that outlives this world, so it is put back.
    const std::string nextScene = LoadingControl::_LevelName;
    // Raise calls the click's listeners without pointer input, and the playing sources are read
    // before another frame runs.
    pressed->GetComponent<Button>()->onClick.Raise();
    LoadingControl::_LevelName = nextScene;
    bool heard = false;
    for (AudioSource* source : AudioSystem::Of(g.world).playing())
        heard = heard || source->clip == item->clip;
    EXPECT_TRUE(heard) << pressed->sceneObject().name;
    for (const LogRecord& r : log.records)
        EXPECT_EQ(r.message.find("No sound item named"), std::string::npos) << r.message;
}

INSTANTIATE_TEST_SUITE_P(ShippedScenes, ButtonSoundTest,
                         ::testing::Values("Start", "LevelSelect", "Upgrade", "Level 1", "Play Test",
                                           "Play Test Touch"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             // googletest accepts only letters, digits and underscores in these
                             // names, so "Play Test Touch" becomes "PlayTestTouch".
                             std::erase(name, ' ');
                             return name;
                         });

} // namespace
} // namespace vh::test
