// The game's executable: parses the command line and runs the chosen mode.
#include "app/CommandLine.h"
#include "platform/World.h"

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
    if (cl.mode == vh::CommandLine::Mode::Help) {
        std::printf("%s\n", vh::UsageText());
        return 0;
    }
    // Until the windowed front end exists, play runs the headless loop too.
    vh::World world;
    world.random.Seed(cl.seed);
    world.CreateScene(cl.scene.empty() ? "Empty" : cl.scene);
    world.RunFrames(cl.frames);
    std::printf("vornhald: ran %d frames (seed %llu), game time %.3f s\n", cl.frames,
                static_cast<unsigned long long>(cl.seed), world.time.time);
    return 0;
}
