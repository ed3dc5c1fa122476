// SQLite setup, the statement cache, and moving a broken file aside.
#include "platform/store/Database.h"

#include "platform/LocalTime.h"
#include "platform/Log.h"

#include <climits>
#include <ctime>
#include <set>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>

namespace vh {

namespace {

// Marks the file as ours, so a stranger's database in our place is treated like a broken one.
constexpr int64_t kApplicationId = 0x56484C44;
// Pragmas take no parameters, so the value is spelled out in the statement below.
static_assert(kApplicationId == 1447578692);
constexpr int kSchemaVersion = 1;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS save_values (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS currency (name TEXT PRIMARY KEY, balance INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS level_state (level TEXT PRIMARY KEY, completed INTEGER NOT NULL, locked INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS level_flags (level TEXT NOT NULL, flag TEXT NOT NULL, value INTEGER NOT NULL,
                                        PRIMARY KEY (level, flag));
CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value);
CREATE TABLE IF NOT EXISTS shop_owned (item TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS leaderboard (board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,
                                        PRIMARY KEY (board, player));
CREATE TABLE IF NOT EXISTS leaderboard_records (board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,
                                                achieved INTEGER NOT NULL, PRIMARY KEY (board, player, score));
-- Bests kept before records had dates get a record of their own, dated 0 (unknown).
INSERT OR IGNORE INTO leaderboard_records (board, player, score, achieved)
    SELECT board, player, score, 0 FROM leaderboard;
)sql";

// Our tables and the columns the stores read and write. A file of ours that lacks one is of another format.
struct TableShape {
    const char* name;
    std::vector<const char*> columns;
};
const TableShape kTables[] = {
    {"save_values", {"key", "type", "value"}},
    {"currency", {"name", "balance"}},
    {"level_state", {"level", "completed", "locked"}},
    {"level_flags", {"level", "flag", "value"}},
    {"preferences", {"key", "type", "value"}},
    {"shop_owned", {"item"}},
    {"leaderboard", {"board", "player", "score"}},
    {"leaderboard_records", {"board", "player", "score", "achieved"}},
};

// Why files at `file` cannot be created or changed (the file itself, or its folder, which must take the
// write-ahead log beside it); nothing when they can.
std::optional<std::string> WhyUnwritable(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && access(folder.c_str(), W_OK) != 0)
        return "the folder " + folder.string() + " cannot be written";
    if (std::filesystem::exists(file, ec) && access(file.c_str(), W_OK) != 0)
        return "the file cannot be written";
    return std::nullopt;
}

// SQLite's failures that mean "not allowed to write here" rather than "this file is broken".
bool IsPermissionFailure(sqlite3* handle) {
    if (!handle)
        return false;
    const int code = sqlite3_errcode(handle);
    return code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_AUTH;
}

// A file URI for SQLite: the characters that end or escape a path in a URI are percent-encoded.
std::string FileUri(const std::filesystem::path& file, const char* query) {
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + query;
}

void (*gCommitObserver)() = nullptr;

// SQLite calls this after each commit to the write-ahead log. Taking the hook replaces SQLite's own
// checkpointing, so the log is folded back into the file here at SQLite's usual size.
int AfterCommit(void*, sqlite3* handle, const char* name, int frames) {
    if (frames >= 1000)
        sqlite3_wal_checkpoint_v2(handle, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (gCommitObserver)
        gCommitObserver();
    return SQLITE_OK;
}

void MoveIfPresent(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    if (std::filesystem::exists(from, ec))
        std::filesystem::rename(from, to, ec);
}

// Keeps the broken file (and its journal) under a new name; the player may want it back.
ErrorOr<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
    std::string base = file.string() + ".broken-" + LocalTimestamp();
    std::filesystem::path target = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec); ++n)
        target = base + "-" + std::to_string(n);
    std::filesystem::rename(file, target, ec);
    if (ec)
        return MakeError("save database " + file.string() + ": broken, and it cannot be moved aside: " + ec.message());
    // A stale write-ahead log would be replayed into the fresh file, so it travels with its database.
    MoveIfPresent(file.string() + "-wal", target.string() + "-wal");
    MoveIfPresent(file.string() + "-shm", target.string() + "-shm");
    return target;
}

} // namespace

// ---- Query ----

Query::~Query() {
    if (statement_) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
}

Query& Query::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK && !bindError_)
        bindError_ = database_->MakeSqlError("bind");
    return *this;
}

Query& Query::Bind(int index, double value) {
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK && !bindError_)
        bindError_ = database_->MakeSqlError("bind");
    return *this;
}

Query& Query::Bind(int index, std::string_view value) {
    if (sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
            SQLITE_OK &&
        !bindError_)
        bindError_ = database_->MakeSqlError("bind");
    return *this;
}

Query& Query::BindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK && !bindError_)
        bindError_ = database_->MakeSqlError("bind");
    return *this;
}

ErrorOr<bool> Query::Step() {
    if (bindError_)
        return *bindError_;
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return database_->MakeSqlError(sqlite3_sql(statement_));
}

ErrorOr<void> Query::Run() {
    bool row = VH_TRY(Step());
    (void)row;
    return {};
}

bool Query::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}
int64_t Query::ColumnInt(int column) const {
    return sqlite3_column_int64(statement_, column);
}
double Query::ColumnDouble(int column) const {
    return sqlite3_column_double(statement_, column);
}
std::string Query::ColumnText(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

// ---- Database ----

ErrorOr<std::unique_ptr<Database>> Database::Open(const std::filesystem::path& file) {
    // A file or folder we may not write is no broken save: it is read as it is and never moved.
    if (std::optional<std::string> reason = WhyUnwritable(file))
        return OpenUnwritable(file, *reason);
    std::optional<Recovery> recovery;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<Database> database(new Database());
        database->path_ = file;
        int rc = sqlite3_open_v2(file.c_str(), &database->handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK && sqlite3_db_readonly(database->handle_, "main") == 1)
            return OpenUnwritable(file, "the file opens for reading only");
        ErrorOr<void> ready = rc == SQLITE_OK ? database->Setup() : database->MakeSqlError("open");
        if (!ready.IsError()) {
            database->recovery_ = std::move(recovery);
            return database;
        }
        if (IsPermissionFailure(database->handle_))
            return OpenUnwritable(file, ready.GetError().message);
        std::error_code ec;
        if (attempt == 1 || !std::filesystem::exists(file, ec))
            return MakeError("save database " + file.string() + ": " + ready.GetError().message);
        database.reset();
        std::filesystem::path movedTo = VH_TRY(MoveAside(file));
        std::string message = "The saved progress could not be read (" + ready.GetError().message +
                              "); it was kept as " + movedTo.string() + " and a fresh save was started.";
        Log::Warning(message);
        recovery = Recovery{movedTo, message};
    }
    return MakeError("save database " + file.string() + ": cannot open");
}

ErrorOr<std::unique_ptr<Database>> Database::OpenUnwritable(const std::filesystem::path& file,
                                                            const std::string& reason) {
    std::error_code ec;
    std::string unreadable;
    if (std::filesystem::exists(file, ec)) {
        // Read-only first; a database in write-ahead mode whose folder is closed to us can only be read as
        // an immutable file (SQLite cannot create the shared-memory file beside it).
        for (const char* query : {"?mode=ro", "?immutable=1"}) {
            std::unique_ptr<Database> database(new Database());
            database->path_ = file;
            int rc = sqlite3_open_v2(FileUri(file, query).c_str(), &database->handle_,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            ErrorOr<void> ready = rc == SQLITE_OK ? database->CheckReadable(true) : database->MakeSqlError("open");
            if (!ready.IsError()) {
                database->readOnly_ = true;
                database->savesOff_ = "Saves are off: " + file.string() + " cannot be written (" + reason +
                                      "). Your progress is loaded, but nothing new will be kept.";
                Log::Warning(*database->savesOff_);
                return database;
            }
            unreadable = ready.GetError().message;
        }
    }
    // Nothing to read (no file, or one that is not a sound save of ours, which cannot be moved aside either):
    // the session plays on a fresh store in memory.
    std::unique_ptr<Database> database(new Database());
    database->path_ = file;
    if (sqlite3_open_v2(":memory:", &database->handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return database->MakeSqlError("open in memory");
    VH_TRY(database->Setup(false));
    std::string message = "Saves are off: " + file.string() + " cannot be written (" + reason + ")";
    if (!unreadable.empty())
        message += " and could not be read (" + unreadable + "); it was left as it is";
    database->savesOff_ = message + ". This session starts fresh and nothing will be kept.";
    Log::Warning(*database->savesOff_);
    return database;
}

Database::~Database() {
    for (auto& [sql, statement] : cache_)
        sqlite3_finalize(statement);
    if (handle_)
        sqlite3_close(handle_);
}

void Database::SetCommitObserver(void (*observer)()) {
    gCommitObserver = observer;
}

Error Database::MakeSqlError(std::string_view what) const {
    std::string message = "save database " + path_.string() + ": " + std::string(what) + ": ";
    message += handle_ ? sqlite3_errmsg(handle_) : "out of memory";
    return MakeError(std::move(message));
}

ErrorOr<void> Database::CheckReadable(bool requireOurId) {
    if (sqlite3_busy_timeout(handle_, 2000) != SQLITE_OK)
        return MakeSqlError("busy timeout");
    // Reading the header first makes a file that is not a database fail here, before anything is written.
    int64_t id = 0;
    {
        Query query = VH_TRY(Prepare("PRAGMA application_id"));
        if (!VH_TRY(query.Step()))
            return MakeError("no application id");
        id = query.ColumnInt(0);
    }
    if (id != 0 && id != kApplicationId)
        return MakeError("the file belongs to another program");
    if (requireOurId && id != kApplicationId)
        return MakeError("the file is not a save of this game");
    std::set<std::string> ours;
    for (const TableShape& table : kTables)
        ours.insert(table.name);
    {
        Query query =
            VH_TRY(Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
        while (VH_TRY(query.Step())) {
            // Without our id, a file is only ours while it holds nothing but our tables (a fresh file, or one
            // that stopped between its tables and its id).
            if (id == 0 && !ours.contains(query.ColumnText(0)))
                return MakeError("the file belongs to another program (table " + query.ColumnText(0) + ")");
        }
    }
    for (const TableShape& table : kTables) {
        std::set<std::string> columns;
        Query query = VH_TRY(Prepare("SELECT name FROM pragma_table_info(?1)"));
        query.Bind(1, std::string_view(table.name));
        while (VH_TRY(query.Step()))
            columns.insert(query.ColumnText(0));
        if (columns.empty())
            continue;
        for (const char* column : table.columns) {
            if (!columns.contains(column))
                return MakeError(std::string("another save format: table ") + table.name + " has no column " + column);
        }
    }
    {
        Query query = VH_TRY(Prepare("PRAGMA quick_check"));
        if (!VH_TRY(query.Step()) || query.ColumnText(0) != "ok")
            return MakeError("damaged: " + query.ColumnText(0));
    }
    {
        Query query = VH_TRY(Prepare("PRAGMA user_version"));
        if (VH_TRY(query.Step()) && query.ColumnInt(0) > kSchemaVersion)
            return MakeError("written by a newer version of the game");
    }
    return {};
}

ErrorOr<void> Database::Setup(bool onDisk) {
    VH_TRY(CheckReadable(false));
    if (onDisk) {
        Query query = VH_TRY(Prepare("PRAGMA journal_mode=WAL"));
        if (!VH_TRY(query.Step()) || query.ColumnText(0) != "wal")
            return MakeError("write-ahead log unavailable");
        if (gCommitObserver)
            sqlite3_wal_hook(handle_, AfterCommit, nullptr);
    }
    // FULL syncs the log at every commit: a write that returned survives a crash or a power cut.
    VH_TRY(Execute("PRAGMA synchronous=FULL"));
    VH_TRY(Execute(kSchema));
    VH_TRY(Execute("PRAGMA application_id=1447578692"));
    VH_TRY(Execute("PRAGMA user_version=1"));
    return {};
}

ErrorOr<Query> Database::Prepare(const char* sql) {
    auto found = cache_.find(std::string_view(sql));
    if (found != cache_.end())
        return Query(*this, found->second);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(handle_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        return MakeSqlError(sql);
    cache_.emplace(sql, statement);
    return Query(*this, statement);
}

ErrorOr<void> Database::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(handle_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(handle_);
        sqlite3_free(message);
        return MakeError("save database " + path_.string() + ": " + text);
    }
    return {};
}

ErrorOr<std::string> Database::IntegrityCheck() {
    Query query = VH_TRY(Prepare("PRAGMA integrity_check"));
    std::string result;
    while (VH_TRY(query.Step())) {
        if (!result.empty())
            result += "\n";
        result += query.ColumnText(0);
    }
    return result;
}

Database::Transaction::~Transaction() {
    if (open_)
        (void)database_.Execute("ROLLBACK");
}

ErrorOr<void> Database::Transaction::Begin() {
    VH_TRY(database_.Execute("BEGIN IMMEDIATE"));
    open_ = true;
    return {};
}

ErrorOr<void> Database::Transaction::Commit() {
    VH_TRY(database_.Execute("COMMIT"));
    open_ = false;
    return {};
}

} // namespace vh
