// SQLite setup, the statement cache, and moving a broken file aside.
#include "platform/store/Database.h"

#include "platform/Log.h"

#include <ctime>
#include <sqlite3.h>
#include <system_error>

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
)sql";

std::string TimestampSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

void MoveIfPresent(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    if (std::filesystem::exists(from, ec))
        std::filesystem::rename(from, to, ec);
}

// Keeps the broken file (and its journal) under a new name; the player may want it back.
ErrorOr<std::filesystem::path> MoveAside(const std::filesystem::path& file) {
    std::string base = file.string() + ".broken-" + TimestampSuffix();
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
    std::optional<Recovery> recovery;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<Database> database(new Database());
        database->path_ = file;
        int rc = sqlite3_open_v2(file.c_str(), &database->handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        ErrorOr<void> ready = rc == SQLITE_OK ? database->Setup() : database->MakeSqlError("open");
        if (!ready.IsError()) {
            database->recovery_ = std::move(recovery);
            return database;
        }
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

Database::~Database() {
    for (auto& [sql, statement] : cache_)
        sqlite3_finalize(statement);
    if (handle_)
        sqlite3_close(handle_);
}

Error Database::MakeSqlError(std::string_view what) const {
    std::string message = "save database " + path_.string() + ": " + std::string(what) + ": ";
    message += handle_ ? sqlite3_errmsg(handle_) : "out of memory";
    return MakeError(std::move(message));
}

ErrorOr<void> Database::Setup() {
    if (sqlite3_busy_timeout(handle_, 2000) != SQLITE_OK)
        return MakeSqlError("busy timeout");
    // Reading the header first makes a file that is not a database fail here, before anything is written.
    {
        Query query = VH_TRY(Prepare("PRAGMA application_id"));
        if (!VH_TRY(query.Step()))
            return MakeError("no application id");
        int64_t id = query.ColumnInt(0);
        if (id != 0 && id != kApplicationId)
            return MakeError("the file belongs to another program");
    }
    {
        Query query = VH_TRY(Prepare("PRAGMA journal_mode=WAL"));
        if (!VH_TRY(query.Step()) || query.ColumnText(0) != "wal")
            return MakeError("write-ahead log unavailable");
    }
    // FULL syncs the log at every commit: a write that returned survives a crash or a power cut.
    VH_TRY(Execute("PRAGMA synchronous=FULL"));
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
