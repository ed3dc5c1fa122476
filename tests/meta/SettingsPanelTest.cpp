// The settings panel: every setting changes, applies and is saved at once, a broken file is reported and
// kept aside, and a rebound key reaches the input layer.
#include "meta/SettingsPanel.h"

#include "meta/MetaFixture.h"
#include "meta/SoundVolumes.h"
#include "platform/DisplayState.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UICanvasSystem.h"

#include <fstream>

namespace vh {
namespace {

// Drives the settings panel in the loaded Start scene and, after a change, compares what the panel
// holds, what the file in the test's folder holds and what the game reads: display request, drawn
// text, volumes, input layer. Open() brings the panel up and gives the pointer the tests go on
// with, and Saved() reads the file afresh on each call, so a check sees what was written and not
// what is in memory. The path override is static, so both fixtures set it before a scene loads and
// clear it afterwards. The second fixture reaches the same panel from a paused level.
class SettingsPanelTest : public test::MetaFixture {
protected:
    SettingsPanelTest() { SettingsPanel::fileOverride = folder / "settings.json"; }
    // The override outlives the fixture, so leaving it set would point a later test at this test's
    // folder.
    ~SettingsPanelTest() override { SettingsPanel::fileOverride.clear(); }

    // Hides the gift panel directly so that it is not in the way of the tap. The result is null
    // when the scene has no panel, so callers assert on it before use.
    SettingsPanel* Open() {
        game.Load("Start");
        game.world.RunFrames(1);
        SetShown(Find("GiftPanel"), false);
        Tap("SettingsBtn");
        return game.world.FindObjectOfType<SettingsPanel>();
    }
    // The problem check is an EXPECT and does not stop the test, so each call also proves that the
    // file can be read without a complaint.
    PlayerSettings Saved() {
        SettingsLoad load = LoadPlayerSettings(folder / "settings.json");
        EXPECT_EQ(load.problem, "");
        return load.settings;
    }
    // The search starts at the button because the buttons share the child name "Label". Both the
    // button and the child must exist.
    std::string LabelOf(const std::string& button) {
        return FindDeep(*Find(button), "Label")->GetComponent<Text>()->text;
    }
};

// One panel serves all the cases, so the changes pile up; each predicate looks at fields of its
// own and is not disturbed by the taps before it.
TEST_F(SettingsPanelTest, EachSettingChangesAtOnceAndIsSaved) {
    SettingsPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(IsShown(Find("SettingsPanel")));
    struct Case {
        const char* button;
        // Run against the panel's settings and against the file, so both are held to the same
        // condition.
        std::function<bool(const PlayerSettings&)> changed;
        const char* label;
    };
    // Each predicate describes the state one tap away from the defaults: the text size, for
    // example, goes from 100 % to 1.25 and reads "Text 125%".
    const Case cases[] = {
        {"FullscreenBtn", [](const PlayerSettings& s) { return s.fullscreen; }, "Fullscreen"},
        {"ResolutionBtn", [](const PlayerSettings& s) { return s.windowWidth == 1600 && s.windowHeight == 900; },
         "1600 x 900"},
        {"ShadowsBtn", [](const PlayerSettings& s) { return !s.shadows; }, "Shadows off"},
        {"MsaaBtn", [](const PlayerSettings& s) { return s.msaa == 8; }, "MSAA 8x"},
        {"TextSizeBtn", [](const PlayerSettings& s) { return s.textScale == 1.25f; }, "Text 125%"},
        {"PaletteBtn", [](const PlayerSettings& s) { return s.palette == ColourPalette::Deuteranopia; }, nullptr},
        {"TouchBtn", [](const PlayerSettings& s) { return s.touchMode; }, "Touch mode on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The file must not meet the condition yet, or the check after the tap would pass without
        // any change.
        EXPECT_FALSE(c.changed(Saved()));
        Tap(c.button);
        EXPECT_TRUE(c.changed(panel->settings()));
        EXPECT_TRUE(c.changed(Saved()));
        // What the window, the renderer and the texts read on the next frame.
        EXPECT_EQ(DisplayState::RequestOf(&game.world), DisplayRequest::From(panel->settings()));
        // The palette case has a null label, because its text is built from the palette's name and
        // compared after the loop.
        if (c.label) {
            EXPECT_EQ(LabelOf(c.button), c.label);
        }
    }
    EXPECT_EQ(LabelOf("PaletteBtn"), "Colours: " + std::string(ColourPaletteName(ColourPalette::Deuteranopia)));
}

// F11 changes the display request behind an open panel; the panel shows it and its next save keeps it.
TEST_F(SettingsPanelTest, AFullscreenKeyWhileThePanelIsOpenIsShownAndKept) {
    SettingsPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    game.world.RunFrames(1);
    // The whole request is copied and one field flipped, so the resolution and the other display
    // fields stay as they were.
    DisplayRequest request = DisplayState::RequestOf(&game.world);
    ASSERT_FALSE(request.fullscreen);
    request.fullscreen = true;
    DisplayState::Of(game.world).Request(request);
    // Nothing is tapped here: the panel has to pick up the changed request by itself during this
    // frame.
    game.world.RunFrames(1);
    EXPECT_TRUE(panel->settings().fullscreen);
    EXPECT_EQ(LabelOf("FullscreenBtn"), "Fullscreen");
    // Tapping another setting forces a save. If the panel still held its old fullscreen value,
    // that save would put false in the file.
    Tap("ShadowsBtn");
    EXPECT_TRUE(Saved().fullscreen) << "another change does not write the old fullscreen back";
    EXPECT_FALSE(Saved().shadows);
}

TEST_F(SettingsPanelTest, TheTextSizeReachesEveryShownTextOnTheNextFrame) {
    SettingsPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    // The drawn size of a text on the panel and of one behind it, read from the frame's draw list.
    auto drawnSize = [&](const std::string& text) {
        // Returns the size of the first text command that matches exactly. Zero means the text was
        // not drawn, which is why both starting sizes are asserted to be above it.
        for (const UiDrawCommand& c : UICanvasSystem::Get(game.world).drawList().commands)
            if (c.kind == UiDrawCommand::Kind::Text && c.text.text == text)
                return c.text.fontSize;
        return 0;
    };
    game.world.RunFrames(1);
    const int title = drawnSize("Settings"), behind = drawnSize("hold the routes");
    ASSERT_GT(title, 0);
    ASSERT_GT(behind, 0);
    // The first tap gives 1.25 and the fourth 2.0; the fifth, further down, wraps round to 100 %.
    for (int step = 0; step < 4; ++step)
        Tap("TextSizeBtn");
    EXPECT_FLOAT_EQ(panel->settings().textScale, 2.0f);
    // Sizes come from the draw list, so a frame has to run before the new scale can be seen.
    game.world.RunFrames(1);
    // The one unit of slack allows for rounding to whole font sizes: a title first drawn at 20
    // passes from 39 upwards.
    EXPECT_GE(drawnSize("Settings"), title * 2 - 1) << "the title's box has room for twice its size";
    EXPECT_GT(drawnSize("hold the routes"), behind) << "the screen behind the panel grows too";
    Tap("TextSizeBtn");
    game.world.RunFrames(1);
    EXPECT_EQ(drawnSize("Settings"), title) << "and back to 100 % after 200 %";
}

TEST_F(SettingsPanelTest, VolumesReachTheSoundAndTheFile) {
    SettingsPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    auto* music = Find("MusicSlider")->GetComponent<Slider>();
    // Sets the slider itself rather than calling the panel, so this also covers the link from
    // slider to panel. The effects volume below goes through the panel's own method.
    music->SetValue(0.25f);
    EXPECT_FLOAT_EQ(SoundVolumes::musicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(Saved().musicVolume, 0.25f);
    EXPECT_EQ(TextNamed("MusicValue")->text, "25%");
    panel->SetEffects(0.5f);
    EXPECT_FLOAT_EQ(SoundVolumes::sfxVolume(), 0.5f);
    EXPECT_FLOAT_EQ(Saved().effectsVolume, 0.5f);
}

TEST_F(SettingsPanelTest, TheKeyRowsAreAPageOfTheirOwnAndThePanelOpensOnTheOptions) {
    SettingsPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsShown(Find("FullscreenBtn")));
    EXPECT_FALSE(IsShown(Find("KeyBtn0")));
    Tap("KeysTab");
    EXPECT_TRUE(IsShown(Find("KeyBtn0")));
    EXPECT_FALSE(IsShown(Find("FullscreenBtn")));
    EXPECT_EQ(LabelOf("KeyBtn0"), "MoveLeft: A") << "the rows are labelled before their page is first shown";
    Tap("GeneralTab");
    EXPECT_TRUE(IsShown(Find("FullscreenBtn")));
    EXPECT_FALSE(IsShown(Find("KeyBtn0")));
    // Closes the panel with the key page in front, so a panel that remembered its last page would
    // fail the checks that follow.
    Tap("KeysTab");
    Tap("SettingsCloseBtn");
    Tap("SettingsBtn");
    EXPECT_TRUE(IsShown(Find("FullscreenBtn"))) << "opened again, the panel shows its options first";
    EXPECT_FALSE(IsShown(Find("KeyBtn0")));
}

TEST_F(SettingsPanelTest, ARebindReachesTheInputLayer) {
    SettingsPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    Tap("KeysTab");
    Tap("KeyBtn0");
    ASSERT_TRUE(panel->isRebinding());
    EXPECT_EQ(LabelOf("KeyBtn0"), "MoveLeft: press a key...");
    // Press and release fall in separate frames. The release matters: J must be up again before
    // the second press below can count as a new one.
    game.world.input.QueueKey(KeyCode::J, true);
    game.world.RunFrames(1);
    game.world.input.QueueKey(KeyCode::J, false);
    game.world.RunFrames(1);
    EXPECT_FALSE(panel->isRebinding());
    EXPECT_EQ(panel->settings().keys.Of(InputAction::MoveLeft)[0], KeyCode::J);
    EXPECT_EQ(Saved().keys.Of(InputAction::MoveLeft)[0], KeyCode::J);
    // The input layer now reads J as moving left.
    game.world.input.QueueKey(KeyCode::J, true);
    game.world.RunFrames(1);
    // Left is the negative side of the axis.
    EXPECT_LT(game.world.input.GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_EQ(LabelOf("KeyBtn0"), "MoveLeft: J");
}

TEST_F(SettingsPanelTest, EveryActionHasARowThatRebindsIt) {
    SettingsPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    // Keys no action starts with, one per action, so each rebind is seen on its own.
    const KeyCode fresh[] = {KeyCode::F1,  KeyCode::F2,  KeyCode::F3,   KeyCode::F4,    KeyCode::F5,
                             KeyCode::F6,  KeyCode::F7,  KeyCode::F8,   KeyCode::F9,    KeyCode::F10,
                             KeyCode::F11, KeyCode::F12, KeyCode::Home, KeyCode::PageUp};
    // Adding an action stops this from compiling until the list has a key for it.
    static_assert(std::size(fresh) == static_cast<size_t>(InputAction::Count));
    Tap("KeysTab");
    // The row number is both the action's enum value and the suffix of its button name, so the
    // panel's rows must follow the order of the enum.
    for (int row = 0; row < static_cast<int>(InputAction::Count); ++row) {
        const auto action = static_cast<InputAction>(row);
        const KeyCode key = fresh[row];
        SCOPED_TRACE(std::string(InputActionName(action)));
        const std::string button = "KeyBtn" + std::to_string(row);
        ASSERT_NE(Find(button), nullptr) << "the panel has a row for every action";
        ASSERT_TRUE(IsShown(Find(button)));
        Tap(button);
        ASSERT_TRUE(panel->isRebinding());
        game.world.input.QueueKey(key, true);
        game.world.RunFrames(1);
        game.world.input.QueueKey(key, false);
        game.world.RunFrames(1);
        EXPECT_FALSE(panel->isRebinding());
        EXPECT_EQ(LabelOf(button), std::string(InputActionName(action)) + ": " + std::string(KeyCodeName(key)));
        EXPECT_EQ(Saved().keys.Of(action)[0], key);
        // At once, without reopening anything: the input layer reads the new key as the action.
        game.world.input.QueueKey(key, true);
        game.world.RunFrames(1);
        EXPECT_TRUE(game.world.input.GetAction(action));
        game.world.input.QueueKey(key, false);
        game.world.RunFrames(1);
        EXPECT_FALSE(game.world.input.GetAction(action));
        if (action == InputAction::Cancel) {
            // The back key works the screens too: the new one closed the panel.
            EXPECT_FALSE(IsShown(Find("SettingsPanel")));
            // The panel opens on its options, so the key page must be brought back before the next
            // row can be tapped.
            Tap("SettingsBtn");
            Tap("KeysTab");
        }
    }
    // Escape backs out of a rebind and keeps the key, except on the cancel row, where it is the key taken.
    const KeyCode before = panel->settings().keys.Of(InputAction::Fire1)[0];
    Tap("KeyBtn" + std::to_string(static_cast<int>(InputAction::Fire1)));
    // The loop has given Cancel a new first key by now, and Escape still has to end the wait.
    game.world.input.QueueKey(KeyCode::Escape, true);
    game.world.RunFrames(1);
    game.world.input.QueueKey(KeyCode::Escape, false);
    game.world.RunFrames(1);
    EXPECT_FALSE(panel->isRebinding());
    EXPECT_EQ(Saved().keys.Of(InputAction::Fire1)[0], before);
    // A panel of more rows than actions would name an action that does not exist.
    EXPECT_EQ(Find("KeyBtn" + std::to_string(static_cast<int>(InputAction::Count))), nullptr);
}

TEST_F(SettingsPanelTest, ABrokenFileIsReportedKeptAsideAndReplaced) {
    {
        // The inner block closes the stream, so the text is on disk before the panel reads it.
        std::ofstream broken(folder / "settings.json");
        // Wrong in two ways: a string where a number belongs, and no closing brace.
        broken << "{\"musicVolume\": \"loud\"";
    }
    SettingsPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(TextNamed("SettingsProblem")->text, "");
    EXPECT_EQ(panel->settings(), PlayerSettings{});
    int keptAside = 0;
    // Counts names that begin with the prefix, so whatever follows "broken" is accepted, while
    // "settings.json" itself does not match.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        keptAside += entry.path().filename().string().rfind("settings.json.broken", 0) == 0 ? 1 : 0;
    EXPECT_EQ(keptAside, 1);
    EXPECT_EQ(Saved(), PlayerSettings{});
}

} // namespace
} // namespace vh

namespace vh {
namespace {

// Uses a settings file of its own in the test's folder, like the fixture above, but comes to the
// panel through a level and its pause menu instead of the Start scene.
class PauseSettingsTest : public test::MetaFixture {
protected:
    PauseSettingsTest() { SettingsPanel::fileOverride = folder / "settings.json"; }
    ~PauseSettingsTest() override { SettingsPanel::fileOverride.clear(); }
};

TEST_F(PauseSettingsTest, ThePausePanelOpensTheSameSettings) {
    PlayerSettings saved;
    saved.touchMode = true;
    // Written before the level loads. Touch mode is off by default, so finding it on later proves
    // that the file was read.
    ASSERT_FALSE(SavePlayerSettings(folder / "settings.json", saved).IsError());
    game.Load("Level 1");
    game.world.RunFrames(2);
    // The first-level guide lies over the level and has to be closed before the pause button is
    // tapped.
    Tap("TutorialDoneBtn");
    Tap("PauseButton");
    game.world.RunFrames(30);
    ASSERT_TRUE(IsShown(Find("PauseMenu")));
    Tap("Settings");
    auto* panel = game.world.FindObjectOfType<SettingsPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->settings().touchMode) << "the panel reads the player's file";
    // The game is paused: the panel works on real time and pointers alone.
    Tap("TouchBtn");
    // The tap turns the stored true back to false, and the file shows it while the game is still
    // paused.
    EXPECT_FALSE(LoadPlayerSettings(folder / "settings.json").settings.touchMode);
}

} // namespace
} // namespace vh
