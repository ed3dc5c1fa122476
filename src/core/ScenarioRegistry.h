// Named operations and queries a scenario script may call, named after the game's static operations and
// getters ("GameControl.GainLife", "ResourceManager.GetResourceList"). Each subsystem adds its own.
#pragma once

#include "platform/ErrorOr.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vh {

using Json = nlohmann::json;

class ScenarioRegistry {
public:
    enum class Kind { Operation, Query };
    // Returns the value a query logs (operations return null), or an error naming the bad argument.
    using Fn = std::function<ErrorOr<Json>(const Json& args)>;
    struct Entry {
        Kind kind;
        Fn fn;
        // The arguments in a line, for `vornhald run --list` ("[index, screenX, screenY]"); empty: none.
        std::string usage;
    };

    void AddOperation(const std::string& name, Fn fn, std::string usage = "") {
        entries_[name] = {Kind::Operation, std::move(fn), std::move(usage)};
    }
    void AddQuery(const std::string& name, Fn fn, std::string usage = "") {
        entries_[name] = {Kind::Query, std::move(fn), std::move(usage)};
    }
    const Entry* Find(const std::string& name, Kind kind) const;
    std::vector<std::string> Names(Kind kind) const;
    // Every entry of a kind with its argument line, one per line, in name order.
    std::string Listing(Kind kind) const;

    // Every subsystem's operations and queries.
    static const ScenarioRegistry& Default();

private:
    std::map<std::string, Entry> entries_;
};

// Argument readers: the error names the argument's position and what was expected.
ErrorOr<int> ArgInt(const Json& args, size_t index);
ErrorOr<float> ArgFloat(const Json& args, size_t index);
ErrorOr<bool> ArgBool(const Json& args, size_t index);
ErrorOr<std::string> ArgString(const Json& args, size_t index);
ErrorOr<std::vector<int>> ArgIntList(const Json& args, size_t index);
ErrorOr<void> ArgCount(const Json& args, size_t min, size_t max);

// An entry that takes no arguments: refuses any, then runs `f` (which returns the logged value).
template <typename F> ScenarioRegistry::Fn NoArgs(F f) {
    return [f](const Json& args) -> ErrorOr<Json> {
        if (auto count = ArgCount(args, 0, 0); count.IsError())
            return count.ReleaseError();
        return f();
    };
}

// Registration of each subsystem's entries, called by Default().
void RegisterCoreScenarioOps(ScenarioRegistry& registry);
void RegisterWaveScenarioOps(ScenarioRegistry& registry);
void RegisterBuildingScenarioOps(ScenarioRegistry& registry);
void RegisterPowerScenarioOps(ScenarioRegistry& registry);
void RegisterFPSScenarioOps(ScenarioRegistry& registry);

} // namespace vh
