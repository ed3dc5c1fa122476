// Fixed-decimal formatting rounds the exact binary value half away from zero, then prints digits.
#include "platform/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vh {

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (decimals < 0)
        decimals = 0;
    if (decimals > 15)
        decimals = 15;
    // The exact decimal expansion of a double has at most ~1075 digits; 60 decimals is plenty to decide a half.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.60f", std::fabs(value));
    std::string digits(buffer);
    size_t dot = digits.find('.');
    std::string intPart = digits.substr(0, dot);
    std::string fracPart = digits.substr(dot + 1);
    std::string kept = intPart + fracPart.substr(0, decimals);
    // Half away from zero: round up when the first dropped digit is 5 or more.
    if (fracPart[decimals] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            intPart.insert(intPart.begin(), '0');
        }
    }
    size_t intLen = intPart.size();
    std::string out = kept.substr(0, intLen);
    if (decimals > 0)
        out += "." + kept.substr(intLen);
    bool allZero = out.find_first_not_of("0.") == std::string::npos;
    if (value < 0 && !allZero)
        out.insert(out.begin(), '-');
    return out;
}

std::string FormatDefault(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // Plain digits across the range players see; scientific ("1E+20") only for extreme magnitudes.
    float magnitude = std::fabs(value);
    bool plain = magnitude == 0.0f || (magnitude >= 1e-5f && magnitude < 1e15f);
    char buffer[64];
    auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                        : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string out(buffer, result.ptr);
    if (!plain) {
        for (char& ch : out)
            ch = ch == 'e' ? 'E' : ch;
    }
    if (out == "-0")
        out = "0";
    return out;
}

std::string FormatNumber(float value, std::string_view format) {
    if (format.size() >= 2 && (format[0] == 'f' || format[0] == 'F')) {
        int decimals = 0;
        auto [ptr, ec] = std::from_chars(format.data() + 1, format.data() + format.size(), decimals);
        if (ec == std::errc() && ptr == format.data() + format.size())
            return FormatFixed(value, decimals);
    }
    return FormatDefault(value);
}

} // namespace vh
