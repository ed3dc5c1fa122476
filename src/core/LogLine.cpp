/*
 * Turns a log record with its frame and time into one JSON object by two routes. WriteLogLine
 * appends the pieces straight to the caller's string through AppendLogNumber and AppendLogString,
 * and hands over to BuildLogLine when a text it checks is not valid UTF-8. BuildLogLine assembles
 * JSON values and leaves the writing to dump. Both must agree on key order, number text and
 * escapes, so a change to one route needs its match in the other.
 */
#include "core/LogLine.h"

#include "platform/JsonText.h"
#include "platform/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vh {

namespace {

const char* LogLevelText(LogLevel level) {
    return level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
}

// Goes through the float's short text because widening exposes its rounding: 0.1f as a double
// prints 0.10000000149011612. Text that JSON cannot read falls back to the widened value.
Json LogLineNumber(float v) {
    std::string text = FormatDefault(v);
    return Json::parse(text, nullptr, false).is_number() ? Json::parse(text) : Json(static_cast<double>(v));
}

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so 24 suffice.
template <typename T> void AppendDecimal(std::string& out, T value) {
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// Bytes of a valid UTF-8 sequence starting at `i`, or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length. For C3 A9, n is 2, the lead leaves 3, and (3 <<
    // 6) | 0x29 gives code point 0xE9.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xe ? 3 : (b >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1fu) : n == 3 ? (b & 0x0fu) : (b & 0x07u);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xc0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3fu);
    }
    // Overlong forms, surrogates and code points past the last one are not UTF-8.
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)
        return 0;
    return n;
}

} // namespace

void AppendLogNumber(std::string& out, float value) {
    const std::string text = FormatDefault(value);
    const char* first = text.data();
    const char* last = first + text.size();
    const bool integral = text.find_first_of(".eE") == std::string::npos;
    // "NaN" and "Infinity" contain none of the searched characters and also enter here; from_chars
    // rejects them and they drop to the last line.
    if (integral) {
        int64_t whole = 0;
        auto [end, ec] = std::from_chars(first, last, whole);
        if (ec == std::errc() && end == last) {
            AppendDecimal(out, whole);
            return;
        }
    } else {
        char* end = nullptr;
        const double parsed = std::strtod(first, &end);
        if (end == last && std::isfinite(parsed)) {
            char buffer[64];
            char* stop = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, parsed);
            out.append(buffer, stop);
            return;
        }
    }
    // Not a number JSON reads ("NaN", "Infinity"): the float itself, which JSON writes as null when it is
    // not finite.
    out += Json(static_cast<double>(value)).dump();
}

bool AppendLogString(std::string& out, std::string_view text) {
    // The whole text is checked before the opening quote is written, which keeps `out` unchanged
    // on failure.
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8Length(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    out.push_back('"');
    static constexpr char kHex[] = "0123456789abcdef";
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20) {
                out += "\\u00";
                out.push_back(kHex[b >> 4]);
                out.push_back(kHex[b & 0xf]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
    return true;
}

void WriteLogLine(std::string& out, int64_t frame, float time, const LogRecord& record) {
    out.clear();
    out += "{\"frame\":";
    AppendDecimal(out, frame);
    out += ",\"time\":";
    AppendLogNumber(out, time);
    out += ",\"log\":\"";
    out += LogLevelText(record.level);
    out += "\",\"message\":";
    bool valid = AppendLogString(out, record.message);
    out += ",\"context\":";
    if (record.contextName.empty()) {
        out += "null";
    } else {
        out += "{\"id\":";
        AppendDecimal(out, record.contextId);
        out += ",\"name\":";
        valid = valid && AppendLogString(out, record.contextName);
        out.push_back('}');
    }
    out.push_back('}');
    // The partial line is discarded whole, so it does not matter that a failed string left it
    // malformed.
    if (!valid)
        out = BuildLogLine(frame, time, record);
}

std::string BuildLogLine(int64_t frame, float time, const LogRecord& record) {
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["time"] = LogLineNumber(time);
    Json context = record.contextName.empty() ? Json() : Json{{"name", record.contextName}, {"id", record.contextId}};
    line["log"] = LogLevelText(record.level);
    line["message"] = record.message;
    line["context"] = context;
    // The replace handler substitutes U+FFFD for invalid bytes, where the default handler would
    // throw.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace vh
