// The one SQLite file behind every persistent store. Only this folder sees SQLite; every statement is fixed
// text with bound parameters, and each write commits (fsynced, WAL) before the call returns.
#pragma once

#include "platform/ErrorOr.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vh {

// A key or name in double quotes, for the stores' messages.
inline std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

class Database;

// A prepared statement borrowed from the database's cache; bindings and the cursor are cleared when it goes.
class Query {
public:
    Query(Database& database, sqlite3_stmt* statement) : database_(&database), statement_(statement) {}
    Query(Query&& other) noexcept : database_(other.database_), statement_(other.statement_) {
        other.statement_ = nullptr;
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query& operator=(Query&&) = delete;
    ~Query();

    // Parameters count from 1, as in SQL.
    Query& Bind(int index, int64_t value);
    Query& Bind(int index, double value);
    Query& Bind(int index, std::string_view value);
    Query& BindNull(int index);

    // True while a row is available; false when done.
    ErrorOr<bool> Step();
    // Runs a statement that returns no rows.
    ErrorOr<void> Run();

    bool IsNull(int column) const;
    int64_t ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnText(int column) const;

private:
    Database* database_;
    sqlite3_stmt* statement_;
    std::optional<Error> bindError_;
};

class Database {
public:
    // Opens or creates the file. A file that is not a sound database of ours (damaged, foreign, another
    // schema) is moved aside under a timestamped name (never deleted) and a fresh one is started; recovery()
    // then tells what happened. A file or folder that cannot be written is never moved: a sound file opens
    // read-only, anything else gives a fresh store in memory, and savesOff() tells the player.
    static ErrorOr<std::unique_ptr<Database>> Open(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Set when a broken file was moved aside at open; the UI shows `message`.
    struct Recovery {
        std::filesystem::path movedTo;
        std::string message;
    };
    const std::optional<Recovery>& recovery() const { return recovery_; }
    // Set when nothing this session does can be kept (the file or its folder cannot be written): the UI shows
    // the message. Every write then fails with an error its caller logs.
    const std::optional<std::string>& savesOff() const { return savesOff_; }
    // The file on disk is open for reading only (a sound file that cannot be written).
    bool readOnly() const { return readOnly_; }

    ErrorOr<Query> Prepare(const char* sql);
    // Fixed statements only (pragmas, schema); never text built from input.
    ErrorOr<void> Execute(const char* sql);
    // "ok" for a sound file, otherwise SQLite's list of problems.
    ErrorOr<std::string> IntegrityCheck();

    // BEGIN IMMEDIATE ... COMMIT; rolls back when dropped uncommitted. Not nestable.
    class Transaction {
    public:
        explicit Transaction(Database& database) : database_(database) {}
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();
        ErrorOr<void> Begin();
        ErrorOr<void> Commit();

    private:
        Database& database_;
        bool open_ = false;
    };

    Error MakeSqlError(std::string_view what) const;

    // Called after every commit has reached the file (the browser build copies its files to lasting storage
    // then). Set before the first Open; databases opened earlier do not call it.
    static void SetCommitObserver(void (*observer)());

private:
    Database() = default;
    // Checks the file is a sound one of ours and brings its schema up; `onDisk` false for a store in memory.
    ErrorOr<void> Setup(bool onDisk = true);
    // The checks of Setup that write nothing: application id, tables and columns, damage, version.
    ErrorOr<void> CheckReadable(bool requireOurId);
    static ErrorOr<std::unique_ptr<Database>> OpenUnwritable(const std::filesystem::path& file,
                                                             const std::string& reason);

    sqlite3* handle_ = nullptr;
    std::filesystem::path path_;
    std::optional<Recovery> recovery_;
    std::optional<std::string> savesOff_;
    bool readOnly_ = false;
    std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
};

} // namespace vh
