// Named operations and queries a scenario script may call, named after the game's static operations and
// getters ("GameControl.GainLife", "ResourceManager.GetResourceList"). Each subsystem adds its own.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/Vector3.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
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

// A point or direction in the log: [x, y, z].
inline Json ScenarioValue(Vector3 v) {
    return Json::array({v.x, v.y, v.z});
}

namespace detail {

template <typename T> ErrorOr<T> ReadArg(const Json& args, size_t index) {
    if constexpr (std::is_same_v<T, int>)
        return ArgInt(args, index);
    else if constexpr (std::is_same_v<T, float>)
        return ArgFloat(args, index);
    else if constexpr (std::is_same_v<T, bool>)
        return ArgBool(args, index);
    else if constexpr (std::is_same_v<T, std::string>)
        return ArgString(args, index);
    else if constexpr (std::is_same_v<T, std::vector<int>>)
        return ArgIntList(args, index);
    else
        static_assert(sizeof(T) == 0, "no script argument reader for this type");
}

template <typename R> Json ToScenarioValue(const R& value) {
    if constexpr (std::is_enum_v<R>)
        return Json(static_cast<int>(value));
    else if constexpr (std::is_constructible_v<Json, const R&>)
        return Json(value);
    else
        return ScenarioValue(value); // found by argument-dependent lookup: records give their own
}

template <typename R, typename... A, size_t... I>
ErrorOr<Json> CallWith(R (*f)(A...), const Json& args, std::index_sequence<I...>) {
    std::tuple<ErrorOr<std::decay_t<A>>...> read{ReadArg<std::decay_t<A>>(args, I)...};
    std::optional<Error> error;
    ((!error && std::get<I>(read).IsError() ? (void)(error = std::get<I>(read).GetError()) : (void)0), ...);
    if (error)
        return *error;
    if constexpr (std::is_void_v<R>) {
        f(std::get<I>(read).Value()...);
        return Json();
    } else {
        return ToScenarioValue(f(std::get<I>(read).Value()...));
    }
}

} // namespace detail

// An entry for a static operation or getter: reads the script's arguments by the parameter types (int, float,
// bool, std::string, std::vector<int>), calls it and answers what it returns (null for void), so
//     r.AddQuery("PerkManager.GetTowerDamage", Call(&PerkManager::GetTowerDamage), "[towerID]");
// is the whole entry. A returned record is turned into JSON by a `Json ScenarioValue(const Record&)` declared
// before the call.
template <typename R, typename... A> ScenarioRegistry::Fn Call(R (*f)(A...)) {
    return [f](const Json& args) -> ErrorOr<Json> {
        if (auto count = ArgCount(args, sizeof...(A), sizeof...(A)); count.IsError())
            return count.ReleaseError();
        return detail::CallWith(f, args, std::index_sequence_for<A...>{});
    };
}

// Registration of each subsystem's entries, called by Default().
void RegisterCoreScenarioOps(ScenarioRegistry& registry);
void RegisterWaveScenarioOps(ScenarioRegistry& registry);
void RegisterBuildingScenarioOps(ScenarioRegistry& registry);
void RegisterPowerScenarioOps(ScenarioRegistry& registry);
void RegisterMetaScenarioOps(ScenarioRegistry& registry);
void RegisterUnitScenarioOps(ScenarioRegistry& registry);
void RegisterUIScenarioOps(ScenarioRegistry& registry);
void RegisterFPSScenarioOps(ScenarioRegistry& registry);

} // namespace vh
