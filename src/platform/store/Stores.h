// The four persistent stores on one database file, opened together.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/store/CurrencyLedger.h"
#include "platform/store/Database.h"
#include "platform/store/LevelProgressStore.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/SaveStore.h"

#include <filesystem>
#include <memory>

namespace vh {

class Stores {
public:
    static constexpr const char* kFileName = "vornhald.db";

    // The file in the data folder (DataDirectory()).
    static ErrorOr<std::unique_ptr<Stores>> OpenDefault(std::vector<LevelInfo> catalog = DefaultLevelCatalog());
    static ErrorOr<std::unique_ptr<Stores>> Open(const std::filesystem::path& file,
                                                 std::vector<LevelInfo> catalog = DefaultLevelCatalog());

    Database& database() { return *database_; }
    SaveStore& saveStore() { return save_; }
    CurrencyLedger& ledger() { return ledger_; }
    LevelProgressStore& levelProgress() { return levels_; }
    PreferenceStore& preferences() { return preferences_; }

    // A won level, all or nothing: the named booleans set, the level completed (the next one unlocked) and
    // `amount` added to `currency`. A crash at any point leaves either none or all of it on disk.
    ErrorOr<void> RecordLevelWin(std::string_view level, const std::vector<std::string>& flags,
                                 std::string_view currency, int amount);

    // Set when the file was broken and moved aside at open: tell the player `recovery()->message`.
    const std::optional<Database::Recovery>& recovery() const { return database_->recovery(); }
    // Set when nothing this session does can be kept: tell the player `*savesOff()`.
    const std::optional<std::string>& savesOff() const { return database_->savesOff(); }

private:
    Stores(std::unique_ptr<Database> database, std::vector<LevelInfo> catalog);

    std::unique_ptr<Database> database_;
    SaveStore save_;
    CurrencyLedger ledger_;
    LevelProgressStore levels_;
    PreferenceStore preferences_;
};

} // namespace vh
