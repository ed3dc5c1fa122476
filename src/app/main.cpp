// The game's executable: parses the command line and runs the chosen mode.
#include "app/CommandLine.h"
#include "app/WindowedMode.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = vh::ParseCommandLine(args);
    if (parsed.IsError()) {
        std::fprintf(stderr, "vornhald: %s\n%s\n", parsed.GetError().message.c_str(), vh::UsageText());
        return 2;
    }
    vh::CommandLine cl = parsed.ReleaseValue();
    switch (cl.mode) {
    case vh::CommandLine::Mode::Help:
        std::printf("%s\n", vh::UsageText());
        return 0;
    case vh::CommandLine::Mode::Headless:
        return vh::RunHeadless(cl);
    case vh::CommandLine::Mode::Play:
        break;
    }
    return vh::RunWindowed(cl);
}
