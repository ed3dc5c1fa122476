// Feeds arbitrary bytes to the scenario runner's script reader; a script it accepts is played for two frames
// on a small level, so input steps and every operation's argument reading are reached too. A fault must come
// back as an error naming the step, never as a crash, a throw, a leak or undefined behaviour.
#include "core/GameTypes.h"
#include "core/ScenarioRunner.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::GameContentRegistry();
    vh::Log::SetConsoleEnabled(false);
    // Perk purchases write the preference store: keep it in a scratch folder, never the player's own.
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("vh-script-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    setenv("VORNHALD_DATA_DIR", data.c_str(), 1);
    static const std::filesystem::path folder = data;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = vh::ParseScenarioScript(text, "fuzz.json");
    if (script.IsError())
        return 0;
    if (vh::CheckScenarioScript(script.Value(), "fuzz.json").IsError())
        return 0;
    vh::ScenarioOptions options;
    options.scene = "Spine Test";
    options.seed = 1;
    options.script = script.ReleaseValue();
    options.scriptLabel = "fuzz.json";
    options.until = vh::ScenarioOptions::Until::Frames;
    options.frames = 2;
    options.contentDirectory = std::string(VH_SOURCE_DIR) + "/content";
    std::ostringstream log;
    (void)vh::RunScenario(options, log);
    return 0;
}
