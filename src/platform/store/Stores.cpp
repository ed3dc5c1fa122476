// Opening the stores: the database first, then the level rows a fresh file lacks.
#include "platform/store/Stores.h"

#include "platform/store/DataFolder.h"

namespace vh {

Stores::Stores(std::unique_ptr<Database> database, std::vector<LevelInfo> catalog)
    : database_(std::move(database)), save_(*database_), ledger_(*database_), levels_(*database_, std::move(catalog)),
      preferences_(*database_) {}

ErrorOr<std::unique_ptr<Stores>> Stores::OpenDefault(std::vector<LevelInfo> catalog) {
    std::filesystem::path dir = VH_TRY(DataDirectory());
    return Open(dir / kFileName, std::move(catalog));
}

ErrorOr<std::unique_ptr<Stores>> Stores::Open(const std::filesystem::path& file, std::vector<LevelInfo> catalog) {
    std::unique_ptr<Database> database = VH_TRY(Database::Open(file));
    std::unique_ptr<Stores> stores(new Stores(std::move(database), std::move(catalog)));
    // A read-only file keeps the level rows it has; the missing ones read as their defaults.
    if (stores->database_->readOnly())
        return stores;
    VH_TRY(stores->levels_.Initialize());
    return stores;
}

ErrorOr<void> Stores::RecordLevelWin(std::string_view level, const std::vector<std::string>& flags,
                                     std::string_view currency, int amount) {
    {
        Database::Transaction transaction(*database_);
        VH_TRY(transaction.Begin());
        for (const std::string& flag : flags)
            VH_TRY(levels_.SetBool(level, flag, true));
        VH_TRY(levels_.MarkCompletedInTransaction(level));
        if (amount != 0)
            (void)VH_TRY(ledger_.ApplyInTransaction(currency, amount));
        VH_TRY(transaction.Commit());
    }
    if (amount != 0)
        ledger_.NotifyChanged(currency);
    return {};
}

} // namespace vh
