#include "app/CommandLine.h"

#include <charconv>

namespace vh {

namespace {

template <typename T> ErrorOr<T> ParseNumber(const std::string& option, const std::string& text, T min) {
    T value{};
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < min)
        return MakeError("invalid value '" + text + "' for " + option);
    return value;
}

} // namespace

const char* UsageText() {
    return "usage: vornhald [--headless] [--frames N] [--seed S] [--scene NAME] [--data-dir DIR]\n"
           "       vornhald --scene NAME --screenshot FILE [--frames N] [--hidden]\n"
           "       vornhald --help";
}

ErrorOr<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> ErrorOr<std::string> {
            if (i + 1 >= args.size())
                return MakeError("missing value for " + a);
            return args[++i];
        };
        if (a == "--headless") {
            cl.mode = CommandLine::Mode::Headless;
        } else if (a == "--help" || a == "-h") {
            cl.mode = CommandLine::Mode::Help;
        } else if (a == "--frames") {
            std::string v = VH_TRY(value());
            cl.frames = VH_TRY(ParseNumber<int>(a, v, 0));
            cl.framesGiven = true;
        } else if (a == "--seed") {
            std::string v = VH_TRY(value());
            cl.seed = VH_TRY(ParseNumber<uint64_t>(a, v, 0));
        } else if (a == "--scene") {
            cl.scene = VH_TRY(value());
        } else if (a == "--screenshot") {
            cl.screenshot = VH_TRY(value());
            if (cl.screenshot.empty())
                return MakeError("empty file name for --screenshot");
        } else if (a == "--hidden") {
            cl.hidden = true;
        } else if (a == "--data-dir") {
            cl.dataDir = VH_TRY(value());
        } else {
            return MakeError("unknown argument '" + a + "'");
        }
    }
    if (!cl.screenshot.empty() && cl.mode == CommandLine::Mode::Headless)
        return MakeError("--screenshot needs a window; it cannot be used with --headless");
    return cl;
}

} // namespace vh
