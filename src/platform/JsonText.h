// Reading JSON text from outside (content files, scripts, settings, saved records) into a Json value. Beyond
// the syntax it refuses what the plain parser lets through: values nested deeper than kMaxJsonDepth (a tree
// that deep would exhaust the stack when it is later copied or printed), an object key given twice (the
// second would silently win), and numbers too large for any number type; each error names the place.
#pragma once

#include "platform/ErrorOr.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace vh {

using Json = nlohmann::json;

// Deeper than any authored file: a content scene at its object-nesting limit stays well below it.
inline constexpr int kMaxJsonDepth = 256;

// The error reads "<label>: <lead>: <what and where>", e.g.
// "scenes/Level 1.json: invalid JSON: parse error at line 3, column 7: nested deeper than 256 levels".
ErrorOr<Json> ParseJson(std::string_view text, std::string_view label, std::string_view lead = "invalid JSON",
                        int maxDepth = kMaxJsonDepth);

// Whether a value built in memory nests deeper than `maxDepth`; walks without recursion.
bool NestsDeeperThan(const Json& value, int maxDepth = kMaxJsonDepth);

} // namespace vh
