// The game's executable: parses the command line and runs the chosen mode.
#include "app/CommandLine.h"
#include "app/ReplayMode.h"
#include "app/RunLog.h"
#include "app/WindowedMode.h"
#include "core/ContentRules.h"
#include "core/GameTypes.h"
#include "core/ScenarioRunner.h"
#include "platform/World.h"
#include "platform/assets/ContentCheck.h"
#include "platform/assets/Resources.h"
#include "platform/services/Settings.h"
#include "platform/store/DataFolder.h"
#include "play/LevelPlayer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// An installed game keeps its content beside its binary's prefix (<prefix>/bin/vornhald finds
// <prefix>/share/vornhald/content); a build tree has none there and plays from the source folder.
std::filesystem::path ContentFallback() {
#ifdef __EMSCRIPTEN__
    return "/content"; // packed into the page's data file
#else
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "vornhald" / "content";
        if (std::filesystem::is_directory(installed / "scenes", ec))
            return installed;
    }
    return std::filesystem::path(VH_SOURCE_DIR) / "content";
#endif
}

// Loads every scene, prefab and resource and prints each refused file's faults.
int CheckContentMode(const vh::CommandLine& cl) {
    std::filesystem::path dir =
        cl.contentDir.empty() ? vh::DefaultContentDirectory() : std::filesystem::path(cl.contentDir);
    vh::ContentCheckReport report = vh::CheckGameContent(dir);
    for (const std::string& fault : report.refused)
        std::printf("%s\n", fault.c_str());
    if (!report.missingScenes.empty()) {
        std::string names;
        for (const std::string& name : report.missingScenes)
            names += (names.empty() ? "" : ", ") + name;
        std::printf("missing level scenes (the campaign and the menus go to them, scenes/ has no file): %s\n",
                    names.c_str());
    }
    if (report.ok()) {
        std::printf("check-content: %d files in %s, all loaded\n", report.files, dir.string().c_str());
        return 0;
    }
    std::printf("check-content: %zu faults in %d files in %s, %zu level scenes missing\n", report.refused.size(),
                report.files, dir.string().c_str(), report.missingScenes.size());
    return 1;
}

// Plays a scene through the scenario runner; the log goes to a file (or nowhere) and the summary to stdout.
int RunMode(const vh::CommandLine& cl, bool printSummary) {
    if (cl.list) {
        const vh::ScenarioRegistry& registry = vh::ScenarioRegistry::Default();
        std::printf("operations (a step {\"at\": seconds or \"frame\": n, \"do\": name, \"args\": [...]}; the log "
                    "shows each result):\n%s",
                    registry.Listing(vh::ScenarioRegistry::Kind::Operation).c_str());
        std::printf("queries ({\"query\": name, \"args\": [...]}; the log shows each result):\n%s",
                    registry.Listing(vh::ScenarioRegistry::Kind::Query).c_str());
        return 0;
    }
    vh::ScenarioOptions options;
    options.scene = cl.scene;
    options.seed = cl.seed;
    if (!cl.script.empty()) {
        // A script that cannot be read fails the run like a malformed step: exit 1, the place named.
        auto script = vh::LoadScenarioScript(cl.script);
        if (script.IsError()) {
            std::fprintf(stderr, "vornhald: %s\n", script.GetError().message.c_str());
            return 1;
        }
        options.script = script.ReleaseValue();
        options.scriptLabel = cl.script;
    }
    options.until = cl.until == vh::CommandLine::Until::Frames ? vh::ScenarioOptions::Until::Frames
                    : cl.until == vh::CommandLine::Until::Time ? vh::ScenarioOptions::Until::Time
                                                               : vh::ScenarioOptions::Until::GameOver;
    options.frames = cl.frames;
    options.time = cl.time;
    vh::RunLog log;
    if (!log.Open(cl.logFile))
        return 2;
    auto summary = vh::RunScenario(options, log.stream());
    if (summary.IsError()) {
        std::fprintf(stderr, "vornhald: %s\n", summary.GetError().message.c_str());
        return 1;
    }
    if (printSummary)
        std::printf("%s\n", summary.Value().dump().c_str());
    return 0;
}

// The strategy that won most plays across the campaign in the last balance run (docs/balance.md: 95 of
// 120, the others 61 to 69).
constexpr vh::PlayStrategy kBestStrategy = vh::PlayStrategy::Powers;

// A level played by the built-in player: a line per cleared wave, then the result as one JSON line when
// asked. Exit 0 when the level was played to its end (won or lost) or to the frame limit.
int PlayLevelMode(const vh::CommandLine& cl, const std::string& level, bool printSummary) {
    vh::PlayOptions options;
    options.level = level;
    options.seed = cl.seed;
    options.strategy = cl.strategy.empty() ? kBestStrategy : vh::ParsePlayStrategy(cl.strategy).Value();
    options.maxFrames = cl.framesGiven ? cl.frames : 0;
    // With --data-dir the play keeps its stars and gears there; otherwise it leaves the player's save alone.
    options.freshSave = cl.dataDir.empty();
    vh::RunLog log;
    if (!log.Open(cl.logFile))
        return 2;
    auto result = vh::PlayLevel(options, log.stream(), [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    if (result.IsError()) {
        std::fprintf(stderr, "vornhald: %s\n", result.GetError().message.c_str());
        return 1;
    }
    const vh::Json& r = result.Value();
    std::printf("%s %s with %s (seed %llu): life %d, %d stars, %d gears, %d/%d waves, %.1f s of game time\n",
                level.c_str(),
                r.value("won", false)            ? "won"
                : r.value("state", "") == "Over" ? "lost"
                                                 : "stopped",
                r.value("strategy", "").c_str(), static_cast<unsigned long long>(cl.seed), r.value("life", 0),
                r.value("stars", 0), r.value("gears", 0), r.value("wavesCleared", 0), r.value("totalWaves", 0),
                r.value("gameTime", 0.0));
    if (printSummary)
        std::printf("%s\n", r.dump().c_str());
    return 0;
}

// The headless demo: the built-in player plays the first campaign level (or --scene), then its summary.
int HeadlessDemo(const vh::CommandLine& cl) {
    const std::string level = cl.scene.empty() ? "Level 1" : cl.scene;
    const char* strategy = cl.strategy.empty() ? vh::PlayStrategyName(kBestStrategy) : cl.strategy.c_str();
    if (cl.framesGiven)
        std::printf("vornhald: headless demo of '%s' by the %s player for at most %d frames (seed %llu)\n",
                    level.c_str(), strategy, cl.frames, static_cast<unsigned long long>(cl.seed));
    else
        std::printf("vornhald: headless demo of '%s' by the %s player (seed %llu)\n", level.c_str(), strategy,
                    static_cast<unsigned long long>(cl.seed));
    return PlayLevelMode(cl, level, true);
}

} // namespace

int main(int argc, char** argv) {
    vh::SetFallbackContentDirectory(ContentFallback());
    vh::GameContentRegistry();
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = vh::ParseCommandLine(args);
    if (parsed.IsError()) {
        std::fprintf(stderr, "vornhald: %s\n%s\n", parsed.GetError().message.c_str(), vh::UsageText());
        return 2;
    }
    vh::CommandLine cl = parsed.ReleaseValue();
    if (!cl.dataDir.empty())
        vh::SetDataDirOverride(cl.dataDir);
    if (cl.mode == vh::CommandLine::Mode::CheckContent)
        return CheckContentMode(cl);
    if (cl.mode != vh::CommandLine::Mode::Help && !cl.list) {
        // Service identifiers and pages come from the content's settings; a broken file stops the game here,
        // naming the field, rather than letting a service run on half of it.
        auto settings = vh::LoadSettings(vh::DefaultContentDirectory() / "settings.json");
        if (settings.IsError()) {
            std::fprintf(stderr, "vornhald: %s\n", settings.GetError().message.c_str());
            return 1;
        }
        vh::SetGameSettings(settings.ReleaseValue());
    }
    if (cl.mode == vh::CommandLine::Mode::Run)
        return RunMode(cl, cl.summary);
    if (cl.mode == vh::CommandLine::Mode::PlayLevel)
        return PlayLevelMode(cl, cl.level, cl.summary);
    if (cl.mode == vh::CommandLine::Mode::Help) {
        std::printf("%s\n", vh::HelpText().c_str());
        return 0;
    }
    if (cl.mode == vh::CommandLine::Mode::Version) {
        std::printf("%s\n", vh::VersionText().c_str());
        return 0;
    }
    if (cl.mode == vh::CommandLine::Mode::Headless)
        return HeadlessDemo(cl);
    if (cl.mode == vh::CommandLine::Mode::Replay) {
        if (cl.replayHeadless)
            return vh::ReplayHeadless(cl);
        return vh::RunWindowed(cl, vh::ReplayHeadless);
    }
    // Play and screenshots open the window; without a display play falls back to the headless demo.
    return vh::RunWindowed(cl, HeadlessDemo);
}
