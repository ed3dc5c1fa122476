// Number texts shown to the player: "f0".."f9" are fixed decimals with halves away from zero (2.5 -> "3");
// the default format is the shortest text that reads back as the same float ("0.3", "30").
#pragma once

#include <string>
#include <string_view>

namespace vh {

std::string FormatFixed(double value, int decimals);
std::string FormatDefault(float value);
// "f<n>" / "F<n>" or "" for the default; an unknown format falls back to the default.
std::string FormatNumber(float value, std::string_view format);

} // namespace vh
