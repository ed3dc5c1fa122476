/*
 * Tries to load the content under one directory and gathers an error message for each file that
 * fails, without stopping at the first. CheckContent goes through scenes, resources, settings,
 * sounds and music in turn, using the platform's own loaders and dropping what they return.
 * JsonFiles supplies the sorted file lists for the JSON folders. Scenes and resources are each
 * loaded into a World of their own, which is destroyed before the next file.
 */
#include "platform/assets/ContentCheck.h"

#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/audio/MidiFile.h"
#include "platform/audio/SoundSynth.h"
#include "platform/services/Settings.h"

#include <algorithm>

namespace vh {

namespace {

// Returns an empty list when the folder is missing, so an absent scenes, resources or sounds
// folder adds nothing to the report.
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& folder, bool recursive) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return files;
    auto take = [&](const std::filesystem::directory_entry& entry) {
        // The extension match is exact: "a.JSON" is passed over and not counted.
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json")
            files.push_back(entry.path());
    };
    if (recursive) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            take(entry);
    } else {
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            take(entry);
    }
    // Directory iteration has no specified order; sorting keeps the order of the messages the same
    // from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Each file adds one to `files`, whether or not it loads, and at most one message to `refused`. A
// missing content directory is the exception: it gives zero files and one message.
ContentCheckReport CheckContent(const ContentRegistry& registry, const std::filesystem::path& contentDirectory) {
    ContentCheckReport report;
    std::error_code ec;
    if (!std::filesystem::is_directory(contentDirectory, ec)) {
        report.refused.push_back(contentDirectory.string() + ": not a content folder");
        return report;
    }
    for (const auto& file : JsonFiles(contentDirectory / "scenes", false)) {
        ++report.files;
        World world;
        Resources& resources = Resources::Install(world, registry, contentDirectory);
        auto document = ReadContentFile(file);
        if (document.IsError()) {
            report.refused.push_back(document.GetError().message);
            continue;
        }
        // Hidden, so the scene stays out of the world's scene list and its objects are not
        // updated. The name is the file name without its extension: "scenes/a.json" becomes "a".
        Scene& scene = world.CreateHiddenScene(file.stem().string());
        auto built = resources.BuildScene(document.Value(), file.string(), scene);
        if (built.IsError())
            report.refused.push_back(built.GetError().message);
    }
    std::filesystem::path resourceFolder = contentDirectory / "resources";
    for (const auto& file : JsonFiles(resourceFolder, true)) {
        ++report.files;
        World world;
        Resources& resources = Resources::Install(world, registry, contentDirectory);
        // Turns the file path into a path relative to the resources folder, with forward slashes
        // and no extension: "resources/x/y.json" becomes "x/y". Only the last extension goes, so
        // "y.z.json" becomes "y.z".
        std::string path = std::filesystem::relative(file, resourceFolder, ec).replace_extension().generic_string();
        auto loaded = resources.Load(path);
        if (loaded.IsError())
            report.refused.push_back(loaded.GetError().message);
    }
    // The game refuses to start on a broken settings file, so it is checked with the rest.
    std::filesystem::path settings = contentDirectory / "settings.json";
    // An absent settings file is neither counted nor refused.
    if (std::filesystem::exists(settings, ec)) {
        ++report.files;
        auto loaded = LoadSettings(settings);
        if (loaded.IsError())
            report.refused.push_back(loaded.GetError().message);
    }
    // Sound recipes and music tracks: a broken one would only be found when a level plays it.
    for (const auto& file : JsonFiles(contentDirectory / "sounds", false)) {
        ++report.files;
        auto loaded = SoundSynth::LoadRecipes(file);
        if (loaded.IsError())
            report.refused.push_back(loaded.GetError().message);
    }
    std::vector<std::filesystem::path> tracks;
    // With the error code passed, a missing music folder yields an end iterator instead of
    // throwing, and the loop body does not run.
    for (const auto& entry : std::filesystem::directory_iterator(contentDirectory / "music", ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".mid")
            tracks.push_back(entry.path());
    }
    std::sort(tracks.begin(), tracks.end());
    for (const auto& file : tracks) {
        ++report.files;
        auto loaded = Midi::Load(file);
        if (loaded.IsError())
            report.refused.push_back(loaded.GetError().message);
    }
    return report;
}

} // namespace vh
