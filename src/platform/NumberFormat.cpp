// Fixed-decimal formatting rounds the exact binary value half away from zero, then prints digits.
#include "platform/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vh {

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    decimals = decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals);
    // Fast path for values that are floats: a float times 10^d (d <= 6) is exact in a double, and so is
    // adding the half, so the rounding below decides halves on the exact value.
    double magnitude = std::fabs(value);
    if (decimals <= 6 && static_cast<double>(static_cast<float>(value)) == value) {
        static constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        double scaled = magnitude * kPowers[decimals];
        if (scaled < 4.0e15) {
            auto whole = static_cast<unsigned long long>(std::floor(scaled + 0.5));
            char digits[32];
            auto [end, ec] = std::to_chars(digits, digits + sizeof digits, whole);
            int count = static_cast<int>(end - digits);
            char out[48];
            int m = 0;
            if (value < 0 && whole != 0)
                out[m++] = '-';
            int intDigits = count - decimals;
            if (intDigits <= 0) {
                out[m++] = '0';
            } else {
                for (int i = 0; i < intDigits; ++i)
                    out[m++] = digits[i];
            }
            if (decimals > 0) {
                out[m++] = '.';
                for (int i = 0; i < -intDigits; ++i)
                    out[m++] = '0';
                for (int i = intDigits > 0 ? intDigits : 0; i < count; ++i)
                    out[m++] = digits[i];
            }
            return std::string(out, m);
        }
    }
    // Damage numbers are formatted every hit: work in stack buffers, so a short result (kept inline by the
    // string) costs no allocation. 60 decimals of the exact expansion are plenty to decide a half.
    char exact[400];
    int length = std::snprintf(exact, sizeof exact, "%.60f", std::fabs(value));
    if (length <= 0 || length >= static_cast<int>(sizeof exact))
        return std::to_string(value);
    const char* dot = std::strchr(exact, '.');
    int intDigits = static_cast<int>(dot - exact);
    // Digits kept: the integer part and `decimals` fraction digits, with one spare in front for a carry.
    char kept[400];
    int n = 0;
    kept[n++] = '0';
    for (int i = 0; i < intDigits; ++i)
        kept[n++] = exact[i];
    for (int i = 0; i < decimals; ++i)
        kept[n++] = dot[1 + i];
    // Half away from zero: round up when the first dropped digit is 5 or more.
    if (dot[1 + decimals] >= '5') {
        int i = n - 1;
        while (kept[i] == '9')
            kept[i--] = '0';
        ++kept[i];
    }
    int start = kept[0] == '0' ? 1 : 0;
    char out[420];
    int m = 0;
    bool nonZero = false;
    for (int i = start; i < n; ++i) {
        if (i == 1 + intDigits)
            out[m++] = '.';
        nonZero |= kept[i] != '0';
        out[m++] = kept[i];
    }
    if (value < 0 && nonZero)
        return "-" + std::string(out, m);
    return std::string(out, m);
}

namespace {

// The fewest digits that read back as the same float.
std::string ShortestDigits(float value, bool fixed) {
    char buffer[64];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                fixed ? std::chars_format::fixed : std::chars_format::scientific);
    return std::string(buffer, result.ptr);
#else
    // Standard libraries without floating-point to_chars: widen the precision until the text round-trips.
    for (int digits = 0; digits < 60; ++digits) {
        int n = std::snprintf(buffer, sizeof buffer, fixed ? "%.*f" : "%.*e", digits, static_cast<double>(value));
        if (n > 0 && n < static_cast<int>(sizeof buffer) && std::strtof(buffer, nullptr) == value) {
            return std::string(buffer, static_cast<size_t>(n));
        }
    }
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
#endif
}

} // namespace

std::string FormatDefault(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // Plain digits across the range players see; scientific ("1E+20") only for extreme magnitudes.
    float magnitude = std::fabs(value);
    bool plain = magnitude == 0.0f || (magnitude >= 1e-5f && magnitude < 1e15f);
    std::string out = ShortestDigits(value, plain);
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
