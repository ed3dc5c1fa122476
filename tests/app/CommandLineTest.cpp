// The executable's command line, run as a user would run it.

#include "support/HiddenWindow.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using vh::test::HasDisplay;

namespace {

// Starts the built game as a child process through the shell and checks what a user would see: the
// exit code and the printed text. Each test hands RunGame an argument string, and sometimes an
// environment prefix, then searches the returned RunResult for expected phrases. Tests that need a
// real window skip themselves when no display is present, while those about a missing display
// strip or replace the variables for the child only. Files written along the way carry the process
// id in their names, so test processes running side by side do not share them.
struct RunResult {
    // Holds -1 when the shell did not exit normally or the pipe could not be opened.
    int exitCode;
    // Standard output and standard error together, since the command ends in 2>&1.
    std::string output;
};

// The prefix is joined straight onto the program's path, so it must end in a space. The arguments
// pass through the shell, which is why scene names with spaces are quoted by the callers.
RunResult RunGame(const std::string& args, const std::string& prefix = "") {
    std::string cmd = prefix + std::string(VH_BINARY_DIR) + "/vornhald " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 256> buf{};
    // A line longer than 255 characters arrives in several pieces, and appending them restores it.
    // Reading to the end of the output also keeps the child from stalling on a full pipe before
    // pclose waits for it.
    while (pipe && fgets(buf.data(), buf.size(), pipe))
        out += buf.data();
    // pclose returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256, and
    // WEXITSTATUS turns it back into 1.
    int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CommandLineTest, HeadlessRunExitsZero) {
    RunResult r = RunGame("--headless --scene \"Play Test\" --frames 30 --seed 5");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // No strategy is passed, so this line also pins the powers player as the default of a headless
    // run.
    EXPECT_NE(r.output.find("headless demo of 'Play Test' by the powers player for at most 30 frames (seed 5)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Play Test stopped with powers (seed 5)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"frames\":30"), std::string::npos) << r.output;
}

// play-level prints a line per cleared wave and the result line; --frames stops it early.
TEST(CommandLineTest, PlayLevelPrintsWavesAndTheResult) {
    // The frame limit has to leave time for the first wave to be cleared, or the wave line checked
    // below would not be printed.
    RunResult r = RunGame("play-level \"Play Test\" --strategy greedy --seed 2 --frames 1500 --summary");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("wave 1/5: life "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Play Test stopped with greedy (seed 2)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"strategy\":\"greedy\""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"frames\":1500"), std::string::npos) << r.output;
    // The same scene is accepted by the run mode in RunPlaysAScenarioAndPrintsItsSummary;
    // play-level refuses it because it has no HUD.
    RunResult bare = RunGame("play-level \"Spine Test\"");
    EXPECT_EQ(bare.exitCode, 1) << bare.output;
    EXPECT_NE(bare.output.find("no HUD"), std::string::npos) << bare.output;
}

TEST(CommandLineTest, BadArgumentsPrintUsageAndFail) {
    // Each entry breaks one rule of the parser: a missing value, a number with trailing letters,
    // an unknown option, a stray word, or an option that belongs to another mode. The text sizes
    // 50 and 250 lie outside the accepted range, while ScreenshotModeWritesTheLastFrame uses 200
    // with success.
    const char* cases[] = {"--frames",
                           "--frames -3",
                           "--frames ten",
                           "--seed 1x",
                           "--bogus",
                           "--headless extra",
                           "run --frames 3",
                           "run --scene X --until never",
                           "run --scene X --time -1",
                           "run --scene X --time 1e8",
                           "play-level",
                           "play-level --seed 1",
                           "play-level X --strategy lucky",
                           "play-level X --scene Y",
                           "play-level X --script s.json",
                           "play-level X --headless",
                           "--headless --strategy",
                           "check-content a b",
                           "replay r.json --screenshot s.png",
                           "replay r.json --screenshot s.png --frames 5 --headless",
                           "replay r.json --frames many",
                           "--text-size",
                           "--text-size 250",
                           "--text-size 50",
                           "--text-size large"};
    for (const char* args : cases) {
        RunResult r = RunGame(args);
        EXPECT_NE(r.exitCode, 0) << args;
        EXPECT_NE(r.output.find("usage: vornhald"), std::string::npos) << args << ": " << r.output;
    }
}

TEST(CommandLineTest, ScreenshotModeWritesTheLastFrame) {
    if (!HasDisplay())
        GTEST_SKIP() << "no display (DISPLAY is not set)";
    std::string path = std::string(VH_BINARY_DIR) + "/cli_shot_" + std::to_string(getpid()) + ".png";
    // A file left by an earlier process with the same id would otherwise pass for this run's
    // picture.
    std::remove(path.c_str());
    // The largest text size is taken as a percent, as the settings panel shows it.
    RunResult r = RunGame("--scene RenderCheck --screenshot " + path + " --frames 3 --hidden --text-size 200");
    // A failed run ends the test here, since the steps below open the file it should have written.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("saved frame 3 of scene RenderCheck"), std::string::npos) << r.output;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Bytes 1 to 3 of a PNG file spell its name; byte 0 is not a letter and is left unchecked. The
    // buffer starts zeroed, so a short read fails the comparisons instead of reading garbage.
    unsigned char magic[8] = {};
    EXPECT_EQ(std::fread(magic, 1, 8, f), 8u);
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_EQ(magic[1], 'P');
    EXPECT_EQ(magic[2], 'N');
    EXPECT_EQ(magic[3], 'G');
}

TEST(CommandLineTest, AReplayCanBeRenderedToAScreenshot) {
    if (!HasDisplay())
        GTEST_SKIP() << "no display (DISPLAY is not set)";
    const std::string tag = std::to_string(getpid());
    const std::string replay = std::string(VH_BINARY_DIR) + "/cli_replay_" + tag + ".json";
    const std::string shot = std::string(VH_BINARY_DIR) + "/cli_replay_" + tag + ".png";
    // A data directory of its own keeps this run apart from the user's data, and it is removed at
    // the end.
    const std::string data = std::string(VH_BINARY_DIR) + "/cli_replay_data_" + tag;
    {
        // The inner block closes the stream, so the whole replay is on disk before the game opens
        // it. The recording lasts 20 frames and presses F at frame 2, so the picture at frame 6
        // falls after the key press and well before the end.
        std::ofstream f(replay);
        f << R"({"format": "vornhald-replay", "version": 1, "scene": "Outpost Test", "seed": 1,
                 "screenWidth": 320, "screenHeight": 240, "frames": 20, "summary": null, "marks": [],
                 "script": [{"frame": 2, "key": {"key": "F", "down": true}}]})";
    }
    std::remove(shot.c_str());
    RunResult r = RunGame("replay " + replay + " --screenshot " + shot + " --frames 6 --hidden --data-dir " + data);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("saved frame 6 of scene Outpost Test"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::remove(shot.c_str());
    std::remove(replay.c_str());
    std::filesystem::remove_all(data);
}

TEST(CommandLineTest, WindowedModeErrors) {
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--headless --screenshot x.png", "--screenshot needs a window"},
        {"--scene Nowhere --frames 1 --hidden", "no scene 'Nowhere'"},
        {"--screenshot", "missing value for --screenshot"},
    };
    // Here the specific message matters, not the usage page that BadArgumentsPrintUsageAndFail
    // looks for.
    for (const auto& c : cases) {
        RunResult r = RunGame(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
    }
}

TEST(CommandLineTest, PlayWithoutDisplayRunsHeadless) {
    // Both variables are removed because either one would name a display. With no scene given, the
    // run falls back to Level 1.
    RunResult r = RunGame("--frames 5 --seed 2", "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("headless demo of 'Level 1' by the powers player for at most 5 frames (seed 2)"),
              std::string::npos)
        << r.output;
}

TEST(CommandLineTest, NamedDisplayThatWillNotOpenFailsWithItsName) {
    // A display that is named but cannot be opened is an error, unlike an absent one, so the last
    // check makes sure no headless demo started. The x11 driver is forced so that SDL tries this
    // very display.
    RunResult r = RunGame("--frames 5", "env -u WAYLAND_DISPLAY DISPLAY=:4242 SDL_VIDEODRIVER=x11 ");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("cannot open the display ':4242'"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("headless demo"), std::string::npos) << r.output;
}

TEST(CommandLineTest, UnknownSceneInTheWindowListsContentScenes) {
    if (!HasDisplay())
        GTEST_SKIP() << "no display (DISPLAY is not set)";
    RunResult r = RunGame("--scene Nowhere --frames 1 --hidden");
    // An unknown scene has its own exit code, 2, and the message lists the scenes that do exist.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("TestLevel"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Spine Test"), std::string::npos) << r.output;
}

TEST(CommandLineTest, HelpIsAFullPageAndVersionOneLine) {
    RunResult help = RunGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* section :
         {"SYNOPSIS", "MODES", "OPTIONS", "FILES", "ENVIRONMENT", "EXIT STATUS", "settings.json", "check-content"})
        EXPECT_NE(help.output.find(section), std::string::npos) << section;
    RunResult version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared, so a stray warning on standard error would fail this check
    // too.
    EXPECT_EQ(version.output, std::string("vornhald ") + VH_VERSION + "\n");
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // help page begins with the version line. The final newline is cut off first, as the help may
    // continue on that line.
    EXPECT_EQ(help.output.rfind(version.output.substr(0, version.output.size() - 1), 0), 0u) << help.output;
}

TEST(CommandLineTest, ScreenshotWithoutDisplayFails) {
    // PlayWithoutDisplayRunsHeadless falls back to a headless demo in this situation, but a
    // screenshot needs a window, so the run must fail instead.
    RunResult r = RunGame("--scene RenderCheck --screenshot /tmp/none.png --frames 1",
                          "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("cannot take a screenshot: no display"), std::string::npos) << r.output;
}

TEST(CommandLineTest, RunPlaysAScenarioAndPrintsItsSummary) {
    std::string script = std::string(VH_SOURCE_DIR) + "/tests/data/scenarios/spine.json";
    RunResult r = RunGame("run --scene \"Spine Test\" --seed 9 --script \"" + script + "\" --summary");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The summary's state shows that the scripted game reached its end and was not merely started.
    EXPECT_NE(r.output.find("\"state\":\"Over\""), std::string::npos) << r.output;
    RunResult missing = RunGame("run --scene \"No Such Level\" --summary");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("No Such Level"), std::string::npos) << missing.output;
}

// A malformed script stops the run with its step named and exit 1, whatever the shape of the fault.
TEST(CommandLineTest, RunRefusesAMalformedScriptWithItsStepNamed) {
    struct Case {
        const char* script;
        const char* expected;
    };
    // In the second case step 0 is well formed, so the message has to count past it and name step
    // 1.
    const Case cases[] = {
        {R"([{"frame": 0, "key": 5}])", "step 0: \"key\" is a key name"},
        {R"([{"at": 0, "tap": {"x": 1, "y": 1}}, {"frame": 0, "touch": {"x": 1, "y": 2, "phase": 7}}])",
         "step 1: \"touch\" needs \"phase\""},
        {"[{\"frame\": 0, \"do\": \"GameControl.GainLife\", \"args\": [", "not valid JSON"},
    };
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vh-cli-bad-script-" + std::to_string(getpid()) + ".json");
    for (const Case& c : cases) {
        // The case expecting a JSON error gets 5000 more opening brackets, which makes it deeply
        // nested as well as unfinished. The temporary stream replaces the previous case's text and
        // closes at the end of this statement, before the game reads the file.
        std::ofstream(file) << c.script << std::string(c.expected == std::string("not valid JSON") ? 5000 : 0, '[');
        RunResult r = RunGame("run --scene \"Spine Test\" --script \"" + file.string() + "\" --summary");
        EXPECT_EQ(r.exitCode, 1) << c.script;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.script << ": " << r.output;
        EXPECT_EQ(r.output.find("\"state\""), std::string::npos) << "no summary of a run that did not happen";
    }
    std::filesystem::remove(file);
}

TEST(CommandLineTest, RunListNamesEveryOperationAndQuery) {
    RunResult r = RunGame("run --list");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The two leading spaces are part of the match: names are listed indented below their
    // headings.
    for (const char* name : {"operations", "queries", "  GameControl.GainLife", "  BuildManager.BuildTower",
                             "  ResourceManager.GetResourceList", "  SpawnManager.GetCurrentWaveID"})
        EXPECT_NE(r.output.find(name), std::string::npos) << name << "\n" << r.output;
}

// The game reads its settings at start: a broken file stops it, and check-content reports it, both naming
// the file and the field.
TEST(CommandLineTest, BrokenSettingsStopTheGameAndFailTheContentCheck) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vh-cli-broken-settings-" + std::to_string(getpid()));
    fs::remove_all(dir);
    // The fault goes into a copy, so the content in the source tree stays as it is for the other
    // tests.
    fs::copy(fs::path(VH_SOURCE_DIR) / "content", dir, fs::copy_options::recursive);
    {
        std::ifstream in(dir / "settings.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The text replaced is 11 characters long, and port 0 lies just below the accepted range.
        // If the settings no longer hold that text, find returns npos and replace throws, so the
        // test fails here and does not go on with an unbroken file.
        text.replace(text.find("\"port\": 443"), 11, "\"port\": 0");
        std::ofstream(dir / "settings.json") << text;
    }
    // The game takes the directory from the environment, whereas check-content below gets it as an
    // argument; both must report the same field.
    RunResult game = RunGame("--headless --frames 2", "VH_CONTENT_DIR=\"" + dir.string() + "\" ");
    EXPECT_EQ(game.exitCode, 1) << game.output;
    EXPECT_NE(game.output.find("settings.json: /network/port: must be from 1 to 65535"), std::string::npos)
        << game.output;
    RunResult check = RunGame("check-content \"" + dir.string() + "\"");
    EXPECT_EQ(check.exitCode, 1) << check.output;
    EXPECT_NE(check.output.find("settings.json: /network/port"), std::string::npos) << check.output;
    fs::remove_all(dir);
}

} // namespace
