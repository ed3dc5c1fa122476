// Through the scenario runner: the same level and seed with and without a purchased ability-damage perk.
#include "core/ScenarioRunner.h"
#include "support/GameWorld.h"
#include "support/ScenarioSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace vh {
namespace {

// What one scripted run leaves behind. RunScript fills it from the run's summary and from the
// query lines of its log, and the test compares a run with the perk to one without. Both use seed
// 7 and stop at 3 seconds, so the script is the only input that differs.
struct Outcome {
    Json summary;
    // Keyed by creep name, so a later range query in the script overwrites an earlier HP and the
    // last one counts.
    std::map<std::string, float> creepHP;
    std::vector<Json> casts;
    std::string log;
};

Outcome RunScript(const std::string& script) {
    ScenarioOptions o = test::ShippedScenario("Powers Test", 7, script);
    o.until = ScenarioOptions::Until::Time;
    o.time = 3.0f;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    EXPECT_FALSE(summary.IsError()) << (summary.IsError() ? summary.GetError().message : "");
    Outcome out;
    out.log = log.str();
    // A failed run keeps only its log; the empty creepHP then stops the test at its size checks.
    if (summary.IsError())
        return out;
    out.summary = summary.Value();
    for (const Json& j : test::LogLines(out.log, "query")) {
        if (j.value("query", "") == "Kelvo.GetUnitInRange") {
            for (const Json& u : j["result"])
                out.creepHP[u["name"].get<std::string>()] = u["HP"].get<float>();
        }
        if (j.value("query", "") == "AbilityManager.CastAt")
            out.casts.push_back(j["result"]);
    }
    return out;
}

TEST(PowerScenarioTest, AbilityDamagePerkMakesTheSameCastHitHarder) {
    Outcome plain = RunScript("powers_cast.json");
    Outcome perked = RunScript("powers_perk_cast.json");
    EXPECT_EQ(plain.log, RunScript("powers_cast.json").log) << "same seed, same log";

    // The second cast of each run meets the cooldown.
    EXPECT_EQ(plain.casts, (std::vector<Json>{"", "Ability is on cooldown"}));
    EXPECT_EQ(perked.casts, plain.casts);

    ASSERT_EQ(plain.creepHP.size(), 3u);
    ASSERT_EQ(perked.creepHP.size(), 3u);
    // The size checks come first because operator[] would add a missing name with 0 HP, and 0
    // passes as less than 10.
    for (const char* name : {"Creep A", "Creep B"}) {
        SCOPED_TRACE(name);
        EXPECT_LT(plain.creepHP[name], 10.0f) << "inside the blast";
        EXPECT_LT(perked.creepHP[name], plain.creepHP[name]) << "the perk adds half the damage";
    }
    EXPECT_EQ(plain.creepHP["Creep C"], 10.0f) << "outside the blast";
    EXPECT_EQ(perked.creepHP["Creep C"], 10.0f);
    EXPECT_EQ(plain.summary["resources"], (Json{150, 10}));
    EXPECT_EQ(perked.summary["resources"], (Json{100, 10})) << "the perk cost 50 gold";
    EXPECT_NE(plain.summary.dump(), perked.summary.dump());
}

} // namespace
} // namespace vh
