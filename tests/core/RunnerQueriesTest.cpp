// What the runner shows of a level in play: units with their position, shield and target, a wave's groups,
// the pools, and what operations answered. Read back from the log of the defence level.
#include "core/GameTypes.h"
#include "core/ScenarioRegistry.h"
#include "core/ScenarioRunner.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneManager.h"
#include "support/ScenarioSupport.h"
#include "waves/SpawnManager.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace vh {
namespace {

// The first value under `key` anywhere in `j`.
const Json* FindKey(const Json& j, const std::string& key) {
    // Searches depth first. The pointer returned leads into `j`, so it is good only as long as `j`
    // lives.
    if (j.is_object()) {
        // An object's own key wins over the same key deeper down, because the children are
        // searched only after this lookup fails.
        if (auto it = j.find(key); it != j.end())
            return &*it;
        for (const auto& [k, v] : j.items())
            if (const Json* found = FindKey(v, key))
                return found;
    } else if (j.is_array()) {
        for (const Json& v : j)
            if (const Json* found = FindKey(v, key))
                return found;
    }
    // Reached for plain values too, so a null answer means the key is nowhere below this point.
    return nullptr;
}

// Collects results by query or operation name. Times are compared for exact equality, so `time`
// must be the very number in the log, and of two entries with the same name at that time the later
// replaces the earlier.
std::map<std::string, Json> QueriesAt(const std::string& log, double time) {
    std::map<std::string, Json> out;
    for (const Json& j : test::LogLines(log))
        if ((j.contains("query") || j.contains("do")) && j["time"].get<double>() == time)
            out[j.contains("query") ? j["query"].get<std::string>() : j["do"].get<std::string>()] = j["result"];
    return out;
}

TEST(RunnerQueriesTest, UnitsWavesAndPoolsAreSeenAsOnTheField) {
    ScenarioOptions o = test::ShippedScenario("Defence Test", 5, "");
    // The payment at 1.9 s asks for more than the purse holds, which clamps it to zero. It has to
    // fall before the upgrade at 2.0 s, or the refusal checked at the end would not come about.
    o.script = Json::parse(R"([
        {"frame": 1, "do": "SpawnManager.Spawn"},
        {"at": 0.5, "query": "SpawnManager.GetWave", "args": [0]},
        {"at": 2.0, "query": "Unit.GetUnitList"},
        {"at": 2.0, "query": "ObjectPoolManager.GetPoolList"},
        {"at": 2.0, "query": "Unit.GetTarget", "args": ["tower", 1]},
        {"at": 2.0, "query": "Unit.GetPosition", "args": ["tower", 1]},
        {"at": 2.0, "query": "Unit.GetShield", "args": ["tower", 1]},
        {"at": 1.9, "do": "ResourceManager.SpendResource", "args": [[1000, 100]]},
        {"at": 2.0, "do": "UnitTower.Upgrade", "args": [1]}
    ])");
    // Ending at 2.5 s leaves room after the last steps, which are due at 2.0 s.
    o.until = ScenarioOptions::Until::Time;
    o.time = 2.5f;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;

    // The wave's groups are the authored ones.
    std::ifstream sceneFile(std::string(VH_SOURCE_DIR) + "/content/scenes/Defence Test.json");
    // The parsed scene is a temporary that lasts until the end of this statement. `authored` is
    // therefore a copy, not a reference into it.
    const Json authored = (*FindKey(Json::parse(sceneFile), "waveList"))[0];
    const Json wave = QueriesAt(log.str(), 0.5).at("SpawnManager.GetWave");
    ASSERT_EQ(wave["subWaveList"].size(), authored["subWaveList"].size());
    for (size_t i = 0; i < authored["subWaveList"].size(); ++i) {
        EXPECT_EQ(wave["subWaveList"][i]["count"], authored["subWaveList"][i]["count"]);
        // Both sides are read as float. A decimal such as 0.7 that has passed through a float no
        // longer equals the same decimal read as a double.
        EXPECT_EQ(wave["subWaveList"][i]["interval"].get<float>(), authored["subWaveList"][i]["interval"].get<float>());
        EXPECT_EQ(wave["subWaveList"][i]["unit"], "Runner");
    }
    EXPECT_EQ(wave["rscGainList"], authored["rscGainList"]);

    // The lookups with at() below throw when an answer is missing from the log, so a step that did
    // not run fails the test.
    std::map<std::string, Json> at2 = QueriesAt(log.str(), 2.0);
    const Json& units = at2.at("Unit.GetUnitList");
    // Creeps and towers are kept apart by kind, so an instance number used by both cannot make one
    // overwrite the other.
    std::map<int, Json> creeps, towers;
    for (const Json& u : units) {
        ASSERT_EQ(u["position"].size(), 3u) << u.dump();
        EXPECT_LE(u["HP"].get<float>(), u["fullHP"].get<float>()) << u.dump();
        EXPECT_LE(u["shield"].get<float>(), u["fullShield"].get<float>()) << u.dump();
        (u["kind"] == "creep" ? creeps : towers)[u["instanceID"].get<int>()] = u;
    }
    ASSERT_FALSE(creeps.empty()) << "a creep of the first wave is on the field at 2 s";
    // Needed before the uses of towers[1] further down, since operator[] would quietly insert a
    // null entry for a missing tower.
    ASSERT_TRUE(towers.contains(1));
    // Every target is a creep on the field, and the single-unit queries agree with the list.
    int aiming = 0;
    for (const auto& [id, t] : towers) {
        // A null target is a tower with nothing to aim at, which is allowed. The count after the
        // loop makes sure that not all of them were skipped.
        if (t["target"].is_null())
            continue;
        ++aiming;
        EXPECT_EQ(t["target"]["kind"], "creep");
        EXPECT_TRUE(creeps.contains(t["target"]["instanceID"].get<int>())) << t.dump();
    }
    EXPECT_GT(aiming, 0) << "a tower aims at the creep in range";
    // The list and the single-unit queries were all taken at 2.0 s, so the values must be equal
    // and not merely close.
    EXPECT_EQ(at2.at("Unit.GetTarget"), towers[1]["target"]);
    EXPECT_EQ(at2.at("Unit.GetPosition"), towers[1]["position"]);
    EXPECT_EQ(at2.at("Unit.GetShield"), towers[1]["shield"]);
    // The creep pool has as many instances out as there are creeps of its template on the field.
    int runnersOut = -1;
    // If no pool is named Runner the count stays at -1, which can never equal the number of
    // creeps.
    for (const Json& pool : at2.at("ObjectPoolManager.GetPoolList")) {
        EXPECT_GE(pool["inactive"].get<int>(), 0);
        if (pool["prefab"] == "Runner")
            runnersOut = pool["active"].get<int>();
    }
    // Comparing with all creeps works because the groups of the wave were checked above to consist
    // of Runner units.
    EXPECT_EQ(runnersOut, static_cast<int>(creeps.size()));
    // An operation's refusal is in the log (the cannon's upgrade with the purse emptied).
    EXPECT_EQ(at2.at("UnitTower.Upgrade"), "Insufficient Resource");
}

TEST(RunnerQueriesTest, BadUnitAndWaveArgumentsNameWhatIsMissing) {
    struct Case {
        const char* step;
        const char* expected;
    };
    // The cases cover an unknown instance, a wrong kind, a missing argument, an index out of range
    // and text in place of a number. The last two are numbers that do not fit: 1099511627776 is
    // too large for a 32-bit int, and 1e300 for a float.
    const Case cases[] = {
        {R"({"frame": 2, "query": "Unit.GetUnit", "args": ["tower", 99]})", "no tower with instance number 99"},
        {R"({"frame": 2, "query": "Unit.GetTarget", "args": ["wall", 1]})", "expected \"tower\" or \"creep\""},
        {R"({"frame": 2, "query": "Unit.GetShield", "args": ["creep"]})", "expected 2 argument(s), got 1"},
        {R"({"frame": 2, "query": "SpawnManager.GetWave", "args": [99]})", "no wave at index 99"},
        {R"({"frame": 2, "query": "PerkManager.GetTowerDamage", "args": ["Cannon"]})",
         "argument 1: expected a whole number"},
        {R"({"frame": 2, "do": "GameControl.GainLife", "args": [1099511627776]})",
         "argument 1: expected a whole number"},
        {R"({"frame": 2, "do": "AbilityManager.GainEnergy", "args": [1e300]})", "argument 1: expected a number"},
    };
    for (const Case& c : cases) {
        ScenarioOptions o = test::ShippedScenario("Defence Test", 5, "");
        o.script = Json::array({Json::parse(c.step)});
        // Four frames take the run past frame 2, where the step is due and its arguments get
        // looked at.
        o.until = ScenarioOptions::Until::Frames;
        o.frames = 4;
        std::ostringstream log;
        auto result = RunScenario(o, log);
        ASSERT_TRUE(result.IsError()) << c.step;
        // The message must carry the step's index followed by an opening bracket, and separately
        // the reason, so a failure in a long script can be found.
        EXPECT_NE(result.GetError().message.find("step 0 ("), std::string::npos) << result.GetError().message;
        EXPECT_NE(result.GetError().message.find(c.expected), std::string::npos) << result.GetError().message;
    }
}

// Every entry called with assorted arguments, first without a level, then in one with creeps on the field:
// each answers a value or an error, and none of them throws or crashes.
TEST(RunnerQueriesTest, EveryEntryIsSafeWithAndWithoutALevel) {
    GameContentRegistry();
    const ScenarioRegistry& registry = ScenarioRegistry::Default();
    // A mix of shapes: nothing, a valid and a negative index, a unit by kind and number, positions
    // and a price list. For a given entry most of them are likely wrong, and that is wanted.
    const Json argumentSets[] = {Json::array(),
                                 Json::array({0}),
                                 Json::array({-1}),
                                 Json::array({1, 1}),
                                 Json::array({"tower", 1}),
                                 Json::array({"creep", 1}),
                                 Json::array({0, 640.0, 360.0}),
                                 Json::array({Json::array({5, 5})}),
                                 Json::array({0, 0.0, 0.0, 0.0})};
    // Shared by both passes, so the entries and arguments are identical with and without a level.
    auto callAll = [&] {
        for (auto kind : {ScenarioRegistry::Kind::Operation, ScenarioRegistry::Kind::Query}) {
            for (const std::string& name : registry.Names(kind)) {
                for (const Json& args : argumentSets) {
                    SCOPED_TRACE(name + " " + args.dump());
                    // The answer is dropped on purpose, as a value and an error are equally
                    // acceptable. SCOPED_TRACE names the entry and arguments if an exception does
                    // get out.
                    EXPECT_NO_THROW((void)registry.Find(name, kind)->fn(args));
                }
            }
        }
    };
    callAll();
    // Created only after the first pass, which therefore ran with no world from this test in
    // place.
    World world;
    world.random.Seed(3);
    Resources::Install(world, GameContentRegistry(), std::string(VH_SOURCE_DIR) + "/content");
    ASSERT_FALSE(SceneManager::Get(world).LoadScene("Defence Test").IsError());
    world.RunFrames(2);
    SpawnManager::Spawn();
    // Gives the spawned wave time to put creeps on the field. The assertion after it stops the
    // test if the second pass would run on an empty one.
    world.RunFrames(120);
    ASSERT_GT(SpawnManager::GetActiveUnitCount(), 0) << "creeps are on the field while every entry is called";
    callAll();
    // The operations have just changed the level in arbitrary ways, so a few more frames show that
    // it can still be stepped.
    world.RunFrames(10);
}

} // namespace
} // namespace vh
