/*
 * Carries a level's upgrade values into a replay and back, and plays a replay without a window.
 * SnapshotLevelStore reads them from a store, and ReplayStore::Make writes them into a scratch
 * database that lasts as long as the object. ReplayHeadless fills such a store, points the build
 * and ability bars at it, runs the scenario and compares summaries. The bars hold plain static
 * pointers, so the store has to outlive the run.
 */
#include "app/ReplayMode.h"

#include "app/RunLog.h"
#include "core/ReplayRecorder.h"
#include "core/RunState.h"
#include "core/ScenarioRunner.h"
#include "platform/store/DataFolder.h"
#include "platform/store/Database.h"
#include "platform/store/SaveStore.h"
#include "ui/UIAbilityButton.h"
#include "ui/UIBuildButton.h"
#include "ui/UpgradeLevels.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace vh {

namespace {

// The ability upgrades the ability bar reads besides the tower levels.
constexpr const char* kAbilityKeys[] = {"AtomRange", "AtomDamage", "AtomCooldown", "AtomStun"};

// Serves both directions, so the keys a snapshot can write are the keys Make accepts.
template <typename F> void ForEachLevelKey(F f) {
    for (const char* key : UpgradeLevels::kTowerKeys)
        f(key);
    for (const char* key : kAbilityKeys)
        f(key);
}

} // namespace

Json SnapshotLevelStore(SaveStore& store) {
    Json values = Json::object();
    ForEachLevelKey([&](const char* key) {
        // A level that was never saved is left out rather than written as 0, and so is one that
        // fails to load.
        if (!store.Exists(key))
            return;
        if (auto v = store.LoadInt(key); !v.IsError())
            values[key] = v.Value();
    });
    return values;
}

ErrorOr<std::unique_ptr<ReplayStore>> ReplayStore::Make(const Json& values) {
    std::unique_ptr<ReplayStore> store(new ReplayStore());
    std::error_code ec;
    store->file_ = std::filesystem::temp_directory_path(ec) /
                   ("vornhald-replay-" + std::to_string(static_cast<long>(getpid())) + ".db");
    // The process ID in the name keeps games running side by side apart. A file left behind by an
    // earlier process with the same ID must go, or its levels could show up in this replay.
    std::filesystem::remove(store->file_, ec);
    store->database_ = VH_TRY(Database::Open(store->file_));
    store->save_ = std::make_unique<SaveStore>(*store->database_);
    bool known = false;
    for (const auto& item : values.items()) {
        const std::string& key = item.key();
        const Json& value = item.value();
        // Gathers a match over the whole key list. It is cleared after each saved item; otherwise
        // one good key would let every later one through.
        ForEachLevelKey([&](const char* k) { known = known || key == k; });
        if (!known || !value.is_number_integer())
            return MakeError("replay store: \"" + key + "\" is not a saved upgrade level (a whole number)");
        VH_TRY(store->save_->Save(value.get<int>(), key));
        known = false;
    }
    return store;
}

ReplayStore::~ReplayStore() {
    // The save store was built on the database, so it goes first, and the database goes before its
    // file is removed.
    save_.reset();
    database_.reset();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
}

ErrorOr<std::filesystem::path> ReplayFolder() {
    return VH_TRY(DataDirectory()) / "replays";
}

// Returns 2 when the replay, its values or the log file cannot be used, 1 when the run fails or
// its result differs, and 0 otherwise.
int ReplayHeadless(const CommandLine& cl) {
    auto loaded = LoadReplayFile(cl.replay);
    if (loaded.IsError()) {
        std::fprintf(stderr, "vornhald: %s\n", loaded.GetError().message.c_str());
        return 2;
    }
    Replay replay = loaded.ReleaseValue();
    auto store = ReplayStore::Make(replay.store);
    if (store.IsError()) {
        std::fprintf(stderr, "vornhald: %s: %s\n", cl.replay.c_str(), store.GetError().message.c_str());
        return 2;
    }
    // The bars read the replay's upgrade levels for as long as it plays.
    UIBuildButton::saveStore = &store.Value()->save();
    UIAbilityButton::saveStore = &store.Value()->save();
    // Declared after store and so destroyed before it: the pointers are cleared while the store
    // still exists, on the early returns too.
    struct Unhook {
        ~Unhook() {
            UIBuildButton::saveStore = nullptr;
            UIAbilityButton::saveStore = nullptr;
        }
    } unhook;

    ScenarioOptions options = ReplayOptions(replay);
    options.scriptLabel = cl.replay;
    RunLog log;
    if (!log.Open(cl.logFile))
        return 2;
    auto summary = RunScenario(options, log.stream());
    if (summary.IsError()) {
        std::fprintf(stderr, "vornhald: %s\n", summary.GetError().message.c_str());
        return 1;
    }
    std::printf("%s\n", summary.Value().dump().c_str());
    if (replay.summary.is_null()) {
        std::printf("vornhald: replay of '%s' played %lld frames (it names no result to compare)\n",
                    replay.scene.c_str(), static_cast<long long>(replay.frames));
        return 0;
    }
    if (summary.Value() == replay.summary) {
        std::printf("vornhald: replay of '%s' reached the recorded result\n", replay.scene.c_str());
        return 0;
    }
    std::fprintf(stderr, "vornhald: replay of '%s' differs from the recorded result:\n", replay.scene.c_str());
    for (const auto& [key, value] : replay.summary.items()) {
        const Json got = summary.Value().value(key, Json());
        if (got != value)
            std::fprintf(stderr, "  %s: recorded %s, replayed %s\n", key.c_str(), value.dump().c_str(),
                         got.dump().c_str());
    }
    return 1;
}

} // namespace vh
