/*
 * Looks up script-callable names and turns a call's JSON arguments into C++ values. Default builds
 * one shared registry on first use by letting the subsystems' register functions add their
 * entries. The typed readers fetch an argument through At, check its type and range, and report a
 * mismatch through Wrong, so bad input comes back as an error with a position counted from 1.
 */
#include "core/ScenarioRegistry.h"

#include <cmath>
#include <limits>

namespace vh {

namespace {

// The pointer leads into args, so it is valid only while args lives unchanged.
ErrorOr<const Json*> At(const Json& args, size_t index, const char* expected) {
    if (!args.is_array() || index >= args.size())
        return MakeError("argument " + std::to_string(index + 1) + " missing (expected " + expected + ")");
    return &args[index];
}

// A whole number that fits an int; 2^40 is not silently cut to something else.
bool IsInt(const Json& v) {
    // Unsigned values are compared first because reading a huge one as int64_t would wrap: 2^64 -
    // 1 would become -1 and pass.
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max());
    return v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int>::min() &&
           v.get<int64_t>() <= std::numeric_limits<int>::max();
}

Error Wrong(size_t index, const char* expected, const Json& got) {
    // Invalid UTF-8 is replaced because dump would otherwise throw while the error is being built.
    return MakeError("argument " + std::to_string(index + 1) + ": expected " + expected + ", got " +
                     got.dump(-1, ' ', false, Json::error_handler_t::replace).substr(0, 60));
}

} // namespace

const ScenarioRegistry::Entry* ScenarioRegistry::Find(const std::string& name, Kind kind) const {
    auto it = entries_.find(name);
    // Both kinds share one map, so a query's name looked up as an operation gives null.
    return it != entries_.end() && it->second.kind == kind ? &it->second : nullptr;
}

std::vector<std::string> ScenarioRegistry::Names(Kind kind) const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) {
        if (entry.kind == kind)
            out.push_back(name);
    }
    return out;
}

std::string ScenarioRegistry::Listing(Kind kind) const {
    std::string out;
    for (const auto& [name, entry] : entries_) {
        if (entry.kind == kind)
            out += "  " + name + (entry.usage.empty() ? "" : " " + entry.usage) + "\n";
    }
    return out;
}

const ScenarioRegistry& ScenarioRegistry::Default() {
    static const ScenarioRegistry registry = [] {
        ScenarioRegistry r;
        RegisterCoreScenarioOps(r);
        RegisterWaveScenarioOps(r);
        RegisterBuildingScenarioOps(r);
        RegisterPowerScenarioOps(r);
        RegisterMetaScenarioOps(r);
        RegisterUnitScenarioOps(r);
        RegisterUIScenarioOps(r);
        RegisterFPSScenarioOps(r);
        return r;
    }();
    return registry;
}

ErrorOr<void> ArgCount(const Json& args, size_t min, size_t max) {
    // Null args count as an empty list, so an entry without arguments accepts them; another
    // non-list is refused.
    size_t n = args.is_array() ? args.size() : 0;
    if (!args.is_null() && !args.is_array())
        return MakeError("\"args\" must be a list");
    if (n < min || n > max) {
        std::string range = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
        return MakeError("expected " + range + " argument(s), got " + std::to_string(n));
    }
    return {};
}

ErrorOr<int> ArgInt(const Json& args, size_t index) {
    const Json* v = VH_TRY(At(args, index, "a whole number"));
    if (!IsInt(*v))
        return Wrong(index, "a whole number", *v);
    return v->get<int>();
}

ErrorOr<float> ArgFloat(const Json& args, size_t index) {
    const Json* v = VH_TRY(At(args, index, "a number"));
    // The range is checked as a double before narrowing, so 1e39 is refused. Whole numbers are
    // accepted: 3 reads as 3.0f.
    if (!v->is_number() || std::fabs(v->get<double>()) > std::numeric_limits<float>::max())
        return Wrong(index, "a number", *v);
    return v->get<float>();
}

ErrorOr<bool> ArgBool(const Json& args, size_t index) {
    const Json* v = VH_TRY(At(args, index, "true or false"));
    if (!v->is_boolean())
        return Wrong(index, "true or false", *v);
    return v->get<bool>();
}

ErrorOr<std::string> ArgString(const Json& args, size_t index) {
    const Json* v = VH_TRY(At(args, index, "a string"));
    if (!v->is_string())
        return Wrong(index, "a string", *v);
    return v->get<std::string>();
}

ErrorOr<std::vector<int>> ArgIntList(const Json& args, size_t index) {
    const Json* v = VH_TRY(At(args, index, "a list of whole numbers"));
    if (!v->is_array())
        return Wrong(index, "a list of whole numbers", *v);
    std::vector<int> out;
    for (const Json& e : *v) {
        // One bad element refuses the whole list; the position in the error is the list's, not the
        // element's.
        if (!IsInt(e))
            return Wrong(index, "a list of whole numbers", *v);
        out.push_back(e.get<int>());
    }
    return out;
}

} // namespace vh
