// Runner tests: options for a shipped scene and script, and the log read back as JSON lines.
#pragma once

#include "core/GameTypes.h"
#include "core/ScenarioRunner.h"

#include <sstream>
#include <string>
#include <vector>

namespace vh::test {

// A run of `scene` with `seed` and the script tests/data/scenarios/<script> (none when empty), on the
// project's content, until game over unless the caller says otherwise.
inline ScenarioOptions ShippedScenario(const std::string& scene, uint64_t seed, const std::string& script) {
    GameContentRegistry();
    ScenarioOptions o;
    o.scene = scene;
    o.seed = seed;
    if (!script.empty())
        o.script = LoadScenarioScript(std::string(VH_SOURCE_DIR) + "/tests/data/scenarios/" + script).Value();
    o.contentDirectory = std::string(VH_SOURCE_DIR) + "/content";
    return o;
}

// Every log line, or only those that have `key` ("query", "event", "log").
inline std::vector<Json> LogLines(const std::string& log, const char* key = nullptr) {
    std::vector<Json> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        Json j = Json::parse(line);
        if (!key || j.contains(key))
            out.push_back(std::move(j));
    }
    return out;
}

} // namespace vh::test
