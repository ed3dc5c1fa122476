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
    // Opens or creates the file. A file that is not a sound database of ours is moved aside under a
    // timestamped name (never deleted) and a fresh one is started; recovery() then tells what happened.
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

private:
    Database() = default;
    ErrorOr<void> Setup();

    sqlite3* handle_ = nullptr;
    std::filesystem::path path_;
    std::optional<Recovery> recovery_;
    std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
};

} // namespace vh
