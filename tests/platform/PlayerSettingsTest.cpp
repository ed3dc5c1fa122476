// The player's settings file: every setting survives a save and a load, a broken file is kept aside and
// replaced by defaults, and rebound keys reach the named axes and buttons.
#include "platform/PlayerSettings.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace vh {
namespace {

// Checks how player settings are saved, loaded and applied, working on real files in a directory
// made fresh for each fixture test. A test puts raw text or saved settings into one settings file,
// loads it, and compares the result with a default-constructed PlayerSettings, so the defaults are
// not spelled out here. Broken input is also followed on disk, through the copies set aside next
// to the settings file. The last test uses no files: it applies rebound keys to an Input and reads
// the result frame by frame.
class PlayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running at the same time out of
        // each other's files.
        dir_ =
            std::filesystem::temp_directory_path() / ("vh-settings-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before TearDown may have left under the same name, since
        // several tests count the files in here.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        file_ = dir_ / "settings.json";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void Write(const std::string& text) {
        std::ofstream out(file_, std::ios::binary);
        out << text;
    }
    std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::filesystem::path> KeptAside() {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. The live settings.json lacks the suffix and is not counted.
            if (e.path().filename().string().rfind("settings.json.broken-", 0) == 0)
                out.push_back(e.path());
        }
        return out;
    }

    std::filesystem::path dir_;
    std::filesystem::path file_;
};

TEST_F(PlayerSettingsTest, EachSettingRoundTrips) {
    struct Case {
        const char* name;
        std::function<void(PlayerSettings&)> change;
    };
    // Each case moves one setting away from its default; a new persisted setting needs its own
    // line here to be covered.
    const Case cases[] = {
        {"musicVolume", [](PlayerSettings& s) { s.musicVolume = 0.25f; }},
        {"effectsVolume", [](PlayerSettings& s) { s.effectsVolume = 0.0f; }},
        {"fullscreen", [](PlayerSettings& s) { s.fullscreen = true; }},
        {"resolution", [](PlayerSettings& s) { s.windowWidth = 1920, s.windowHeight = 1080; }},
        {"shadows", [](PlayerSettings& s) { s.shadows = false; }},
        {"msaa", [](PlayerSettings& s) { s.msaa = 0; }},
        {"textScale", [](PlayerSettings& s) { s.textScale = 1.5f; }},
        {"palette", [](PlayerSettings& s) { s.palette = ColourPalette::Tritanopia; }},
        {"touchMode", [](PlayerSettings& s) { s.touchMode = true; }},
        {"keys", [](PlayerSettings& s) { s.keys.Set(InputAction::Cancel, 1, KeyCode::P); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerSettings changed;
        c.change(changed);
        // Were a case's value equal to the default, the round trip would pass even if that setting
        // were never written.
        ASSERT_NE(changed, PlayerSettings{}) << "the case must change something";
        ASSERT_FALSE(SavePlayerSettings(file_, changed).IsError());
        SettingsLoad loaded = LoadPlayerSettings(file_);
        EXPECT_EQ(loaded.problem, "");
        EXPECT_EQ(loaded.settings, changed);
    }
}

TEST_F(PlayerSettingsTest, MissingFileGivesDefaultsWithoutComplaint) {
    SettingsLoad loaded = LoadPlayerSettings(file_);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_EQ(loaded.settings, PlayerSettings{});
    // Loading alone must not create the file.
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(PlayerSettingsTest, PartialFileKeepsDefaultsForTheRest) {
    Write(R"({"musicVolume": 0.5})");
    SettingsLoad loaded = LoadPlayerSettings(file_);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_FLOAT_EQ(loaded.settings.musicVolume, 0.5f);
    EXPECT_EQ(loaded.settings.msaa, PlayerSettings{}.msaa);
}

TEST_F(PlayerSettingsTest, BrokenFileIsKeptAsideAndReplacedByDefaults) {
    struct Case {
        const char* text;
        const char* why;
    };
    // Each text breaks one rule, and why is a part of the expected message. List positions in the
    // paths count from 0: "Banana" is the second key of Jump, hence /keys/Jump/1.
    const Case cases[] = {
        {"{\"musicVolume\": 0.5", "not valid JSON"},
        {"[1, 2]", "expected an object"},
        {R"({"musicVolume": "loud"})", "/musicVolume: expected a number"},
        {R"({"effectsVolume": 3})", "/effectsVolume: must be between"},
        {R"({"msaa": 3})", "/msaa: must be 0, 2, 4, 8 or 16"},
        {R"({"windowWidth": 2.5})", "/windowWidth: expected a whole number"},
        {R"({"palette": "sepia"})", "/palette: unknown palette 'sepia'"},
        {R"({"keys": {"Jump": ["Space", "Banana"]}})", "/keys/Jump/1: unknown key 'Banana'"},
        {R"({"keys": {"Teleport": ["T"]}})", "/keys/Teleport: unknown action"},
        {R"({"colour": 1})", "/colour: unknown setting"},
        {R"({"version": 99})", "/version: written by a newer version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Removes the copy from the previous case, so that exactly one is expected below.
        // KeptAside returns a finished list, so deleting does not disturb a directory walk.
        for (const auto& old : KeptAside())
            std::filesystem::remove(old);
        Write(c.text);
        SettingsLoad loaded = LoadPlayerSettings(file_);
        EXPECT_NE(loaded.problem.find(c.why), std::string::npos) << loaded.problem;
        // Nothing is salvaged from a broken file: the 0.5 in the cut-off first case must not show
        // up in the settings.
        EXPECT_EQ(loaded.settings, PlayerSettings{});
        // The player's file is kept byte for byte, and a readable default file takes its place.
        auto aside = KeptAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0], loaded.keptAside);
        EXPECT_EQ(Read(aside[0]), c.text);
        SettingsLoad again = LoadPlayerSettings(file_);
        EXPECT_EQ(again.problem, "");
        EXPECT_EQ(again.settings, PlayerSettings{});
    }
}

TEST_F(PlayerSettingsTest, TwoBrokenFilesInOneSecondAreBothKept) {
    Write("not json 1");
    (void)LoadPlayerSettings(file_);
    // The first load has put defaults in place of the broken file, so it is broken again here. If
    // both copies got the same name, only one would remain.
    Write("not json 2");
    (void)LoadPlayerSettings(file_);
    EXPECT_EQ(KeptAside().size(), 2u);
}

TEST_F(PlayerSettingsTest, SaveLeavesNoTemporaryFileBehind) {
    ASSERT_FALSE(SavePlayerSettings(file_, PlayerSettings{}).IsError());
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_))
        ++files;
    // Counts every entry, whatever its name, so only the settings file itself may be there.
    EXPECT_EQ(files, 1u);
}

TEST(PlayerSettingsKeysTest, ReboundKeysReachTheAxesAndButtons) {
    PlayerSettings settings;
    settings.keys.Set(InputAction::MoveLeft, 0, KeyCode::J);
    // Both slots of MoveLeft are changed, because A and LeftArrow must both be dead in the second
    // half.
    settings.keys.Set(InputAction::MoveLeft, 1, KeyCode::None);
    settings.keys.Set(InputAction::Cancel, 0, KeyCode::Q);
    Input input;
    settings.ApplyTo(input);

    input.QueueKey(KeyCode::J, true);
    input.QueueKey(KeyCode::Q, true);
    // Queued keys are read after BeginFrame, so each half queues first, begins a frame and then
    // checks.
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_TRUE(input.GetButtonDown("Cancel"));

    // The old keys no longer act.
    input.QueueKey(KeyCode::J, false);
    // With J and Q released, an axis of 0 and a button that is up can only mean that the old keys
    // do nothing.
    input.QueueKey(KeyCode::Q, false);
    input.QueueKey(KeyCode::A, true);
    input.QueueKey(KeyCode::LeftArrow, true);
    input.QueueKey(KeyCode::Escape, true);
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_FALSE(input.GetButton("Cancel"));
}

} // namespace
} // namespace vh
