// The whole walk through the game as two separate runs of the program on one data folder: the first plays
// start → level select → Level 1 (won by its towers) → menu → start → quit; the second sees what it earned.
#include "platform/store/StoreTestSupport.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace vh {
namespace {

using Json = nlohmann::json;

struct ProgramRun {
    int exitCode = -1;
    std::string output;
    std::vector<Json> queries;
};

ProgramRun RunScript(const std::filesystem::path& data, const std::string& scene, const std::string& script,
                     int frames) {
    std::filesystem::path log = data / (script + ".log");
    std::string cmd = std::string(VH_BINARY_DIR) + "/vornhald run --scene '" + scene + "' --script '" + VH_SOURCE_DIR +
                      "/tests/data/scenarios/" + script + "' --frames " + std::to_string(frames) +
                      " --summary --data-dir '" + data.string() + "' --log '" + log.string() + "' 2>&1";
    ProgramRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (pipe && fgets(buf.data(), buf.size(), pipe))
        run.output += buf.data();
    int status = pipe ? pclose(pipe) : -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        Json j = Json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("query"))
            run.queries.push_back(j);
    }
    return run;
}

Json Result(const ProgramRun& run, const std::string& query, size_t nth = 0) {
    for (const Json& q : run.queries)
        if (q["query"] == query && nth-- == 0)
            return q["result"];
    return Json("missing");
}

TEST(MetaFlowTest, AWonLevelIsPaidUnlocksTheNextAndSurvivesARestart) {
    test::ScratchFolder data;
    ProgramRun first = RunScript(data.path(), "Start", "meta_flow.json", 6000);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(Result(first, "Scene.GetActiveScene", 0), "LevelSelect");
    EXPECT_EQ(Result(first, "Scene.GetActiveScene", 1), "Level 1");
    EXPECT_EQ(Result(first, "GameControl.HasPlayerWon"), true);
    // Built by taps, and a few creeps of the later waves get through: two stars of Level 1's 20 gears.
    EXPECT_EQ(Result(first, "Meta.GetGears"), 40);
    EXPECT_EQ(Result(first, "StarControl.CountAcquiredStars"), 2);
    EXPECT_EQ(Result(first, "Meta.IsLocked"), false);
    EXPECT_EQ(Result(first, "Scene.GetActiveScene", 2), "LevelSelect");
    EXPECT_EQ(Result(first, "Scene.GetActiveScene", 3), "Start");
    // The exit button ended the run before its frame budget.
    Json summary = Json::parse(first.output.substr(first.output.rfind('{')), nullptr, false);
    ASSERT_TRUE(summary.is_object()) << first.output;
    EXPECT_LT(summary["frames"].get<int>(), 6000);

    ProgramRun second = RunScript(data.path(), "Start", "meta_progress.json", 30);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(Result(second, "Meta.GetGears"), 40);
    EXPECT_EQ(Result(second, "StarControl.CountAcquiredStars"), 2);
    EXPECT_EQ(Result(second, "Meta.IsLocked", 0), false);
    EXPECT_EQ(Result(second, "Meta.IsLocked", 1), true);
    EXPECT_EQ(Result(second, "Meta.GetSavedInt"), 0) << "the first start wrote its defaults once";
}

} // namespace
} // namespace vh
