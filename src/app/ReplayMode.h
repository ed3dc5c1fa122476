// The replay command and what the window needs to record and play replays: the saved values a level reads
// (bought upgrades), kept in a replay and put back in a scratch store when it plays.
#pragma once

#include "app/CommandLine.h"
#include "platform/ErrorOr.h"
#include "platform/JsonText.h"

#include <filesystem>
#include <memory>

namespace vh {

class Database;
class SaveStore;

// The values of `store` that a level reads when it starts.
Json SnapshotLevelStore(SaveStore& store);

// A save store in a temporary file holding a replay's values, removed when it goes; the level's bars read
// it instead of the player's while the replay plays.
class ReplayStore {
public:
    static ErrorOr<std::unique_ptr<ReplayStore>> Make(const Json& values);
    ~ReplayStore();
    SaveStore& save() { return *save_; }

private:
    ReplayStore() = default;
    std::filesystem::path file_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<SaveStore> save_;
};

// The replays folder under the data folder.
ErrorOr<std::filesystem::path> ReplayFolder();

// `vornhald replay FILE --headless`: plays it through the runner and compares the summary.
int ReplayHeadless(const CommandLine& cl);

} // namespace vh
