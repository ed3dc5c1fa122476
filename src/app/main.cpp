// The game's executable: parses the command line and runs the chosen mode.
#include "app/CommandLine.h"
#include "platform/World.h"
#include "platform/assets/ContentCheck.h"
#include "platform/assets/Resources.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Loads every scene, prefab and resource and prints each refused file's faults.
int CheckContentMode(const vh::CommandLine& cl) {
    std::filesystem::path dir =
        cl.contentDir.empty() ? vh::DefaultContentDirectory() : std::filesystem::path(cl.contentDir);
    vh::ContentCheckReport report = vh::CheckContent(vh::ContentRegistry::Default(), dir);
    for (const std::string& fault : report.refused)
        std::printf("%s\n", fault.c_str());
    if (report.ok()) {
        std::printf("check-content: %d files in %s, all loaded\n", report.files, dir.string().c_str());
        return 0;
    }
    std::printf("check-content: %zu of %d files in %s refused\n", report.refused.size(), report.files,
                dir.string().c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    vh::SetFallbackContentDirectory(std::filesystem::path(VH_SOURCE_DIR) / "content");
    vh::RegisterPlatformTypes(vh::ContentRegistry::Default());
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = vh::ParseCommandLine(args);
    if (parsed.IsError()) {
        std::fprintf(stderr, "vornhald: %s\n%s\n", parsed.GetError().message.c_str(), vh::UsageText());
        return 2;
    }
    vh::CommandLine cl = parsed.ReleaseValue();
    if (cl.mode == vh::CommandLine::Mode::CheckContent)
        return CheckContentMode(cl);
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
