// The golden replay: a seeded level with turret, area, support, resource and mine towers against three
// waves. Its event log is pinned by hash, so any change of behaviour shows here; a deliberate rule change
// updates the hash in the same commit (the failure message prints the new one).
#include "core/GameTypes.h"
#include "core/ScenarioRunner.h"
#include "support/ScenarioSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

namespace vh {
namespace {

ScenarioOptions DefenceRun() {
    return test::ShippedScenario("Defence Test", 5, "defence.json");
}

uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Object ids count every object the level makes, sounds and markers included; numbering them by first
// appearance keeps which unit did what while an unrelated new object leaves the hash alone.
std::string WithIdsInOrder(const std::string& log) {
    static const std::regex id("\"id\":([0-9]+)");
    std::map<std::string, int> order;
    std::string out;
    auto last = log.cbegin();
    for (std::sregex_iterator it(log.begin(), log.end(), id), end; it != end; ++it) {
        out.append(last, (*it)[0].first);
        auto [slot, fresh] = order.try_emplace((*it)[1].str(), static_cast<int>(order.size()));
        out += "\"id\":" + std::to_string(slot->second);
        last = (*it)[0].second;
    }
    out.append(last, log.cend());
    return out;
}

struct Replay {
    Json summary;
    std::string log;
};

Replay Play() {
    GameContentRegistry();
    std::ostringstream log;
    auto summary = RunScenario(DefenceRun(), log);
    EXPECT_FALSE(summary.IsError()) << (summary.IsError() ? summary.GetError().message : "");
    return {summary.IsError() ? Json() : summary.Value(), log.str()};
}

constexpr uint64_t kPinnedLogHash = 8799785933375475666ull;

TEST(GoldenReplayTest, TheDefenceLevelIsWonAndItsLogMatchesThePinnedHash) {
    Replay a = Play();
    Replay b = Play();
    ASSERT_EQ(a.log, b.log) << "a seeded level replays byte for byte";
    const Json& s = a.summary;
    EXPECT_EQ(s["state"], "Over");
    EXPECT_EQ(s["won"], true);
    EXPECT_EQ(s["wavesCleared"], 3);
    EXPECT_GT(s["creepsDestroyed"].get<int>(), 0) << "the towers kill creeps";
    // Turrets and the area tower damage, the resource tower pays, the mine blows up.
    for (const char* marker :
         {"\"event\":\"OnUnitDamaged\"", "\"event\":\"OnResource\"", "\"event\":\"OnUnitTowerDestroyed\""})
        EXPECT_NE(a.log.find(marker), std::string::npos) << marker;
    const std::string pinned = WithIdsInOrder(a.log);
    EXPECT_NE(pinned.find("\"id\":1,"), std::string::npos) << "the log names its units by id";
    EXPECT_EQ(Fnv1a(pinned), kPinnedLogHash) << "log hash " << Fnv1a(pinned);
}

} // namespace
} // namespace vh
