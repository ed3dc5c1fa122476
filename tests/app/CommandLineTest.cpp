// The executable's command line, run as a user would run it.
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
    int exitCode;
    std::string output;
};

RunResult RunGame(const std::string& args) {
    std::string cmd = std::string(VH_BINARY_DIR) + "/vornhald " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 256> buf{};
    while (pipe && fgets(buf.data(), buf.size(), pipe))
        out += buf.data();
    int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CommandLineTest, HeadlessRunExitsZero) {
    RunResult r = RunGame("--headless --frames 30 --seed 5");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("headless demo of 'Spine Test' for 30 frames (seed 5)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"frames\":30"), std::string::npos) << r.output;
}

TEST(CommandLineTest, BadArgumentsPrintUsageAndFail) {
    const char* cases[] = {"--frames",
                           "--frames -3",
                           "--frames ten",
                           "--seed 1x",
                           "--bogus",
                           "--headless extra",
                           "run --frames 3",
                           "run --scene X --until never",
                           "run --scene X --time -1",
                           "check-content a b"};
    for (const char* args : cases) {
        RunResult r = RunGame(args);
        EXPECT_NE(r.exitCode, 0) << args;
        EXPECT_NE(r.output.find("usage: vornhald"), std::string::npos) << args << ": " << r.output;
    }
}

TEST(CommandLineTest, RunPlaysAScenarioAndPrintsItsSummary) {
    std::string script = std::string(VH_SOURCE_DIR) + "/tests/data/scenarios/spine.json";
    RunResult r = RunGame("run --scene \"Spine Test\" --seed 9 --script \"" + script + "\" --summary");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\"state\":\"Over\""), std::string::npos) << r.output;
    RunResult missing = RunGame("run --scene \"No Such Level\" --summary");
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("No Such Level"), std::string::npos) << missing.output;
}

} // namespace
