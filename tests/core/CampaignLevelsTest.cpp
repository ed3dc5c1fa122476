// Every campaign and endless level loads and plays its first waves through the runner, the first called from
// the HUD's spawn button as a player would, without a warning or an error in the log.
#include "core/ScenarioRunner.h"
#include "support/ScenarioSupport.h"

#include <cctype>
#include <gtest/gtest.h>
#include <sstream>

namespace vh {
namespace {

std::vector<std::string> CampaignScenes() {
    std::vector<std::string> names;
    for (int n = 1; n <= 40; ++n)
        names.push_back("Level " + std::to_string(n));
    for (int n = 5; n <= 40; n += 5)
        names.push_back((n < 10 ? "Level 0" : "Level ") + std::to_string(n) + " EndLess");
    return names;
}

struct CampaignLevelsTest : ::testing::TestWithParam<std::string> {};

TEST_P(CampaignLevelsTest, PlaysItsFirstWavesWithoutAWarning) {
    Json script = Json::parse(R"([
        {"at": 0.5, "do": "UI.Tap", "args": ["HUD/SpawnButton"]},
        {"at": 39.0, "query": "SpawnManager.GetActiveUnitCount"}
    ])");
    // The first level opens with its guide over the board.
    if (GetParam() == "Level 1")
        script.insert(script.begin(), Json::parse(R"({"at": 0.2, "do": "UI.Tap", "args": ["TutorialDoneBtn"]})"));
    ScenarioOptions o = test::ShippedScenario(GetParam(), 11, "");
    o.script = script;
    o.until = ScenarioOptions::Until::Time;
    o.time = 40.0f;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    int waves = 0;
    for (const Json& line : test::LogLines(log.str())) {
        if (line.contains("log")) {
            EXPECT_EQ(line["log"], "info") << line.dump();
        }
        EXPECT_FALSE(line.contains("error")) << line.dump();
        waves += line.value("event", "") == "OnNewWave";
    }
    // Endless waves also wait for their creeps to walk the route, so only the campaign's second wave is due.
    const bool endless = GetParam().find("EndLess") != std::string::npos;
    EXPECT_GE(waves, endless ? 1 : 2) << "the tap starts the first wave, the timer the next";
    EXPECT_GT(summary.Value()["creepsSpawned"].get<int>(), 0);
    EXPECT_EQ(summary.Value()["scene"], GetParam());
}

INSTANTIATE_TEST_SUITE_P(Shipped, CampaignLevelsTest, ::testing::ValuesIn(CampaignScenes()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name;
                             for (char c : param.param)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
} // namespace vh
