// Save store on the save_values table: one row per key with its type tag.
#include "platform/store/SaveStore.h"

#include "platform/Log.h"
#include "platform/store/Database.h"

#include <climits>

namespace vh {

// False means either no such key or a failed read; only the warning tells them apart.
bool SaveStore::Exists(std::string_view key) {
    auto query = database_.Prepare("SELECT 1 FROM save_values WHERE key = ?1");
    if (query.IsError()) {
        Log::Warning(query.GetError().message);
        return false;
    }
    auto row = query.Value().Bind(1, key).Step();
    if (row.IsError()) {
        Log::Warning(row.GetError().message);
        return false;
    }
    return row.Value();
}

ErrorOr<void> SaveStore::Save(int value, std::string_view key) {
    return Write(key, ValueType::Int, value);
}

// Kept as 1 or 0 in the same integer column as ints, which lets LoadInt and LoadBool read each
// other's values.
ErrorOr<void> SaveStore::Save(bool value, std::string_view key) {
    return Write(key, ValueType::Bool, value ? 1 : 0);
}

// Stored as a count of nanoseconds from the clock's epoch: 1.5 seconds after it becomes
// 1500000000. A signed 64-bit count reaches about 292 years either side.
ErrorOr<void> SaveStore::Save(DateTime value, std::string_view key) {
    int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(value.time_since_epoch()).count();
    return Write(key, ValueType::DateTime, nanoseconds);
}

// Only the date-time tag is refused, so a saved true loads as 1.
ErrorOr<int> SaveStore::LoadInt(std::string_view key) {
    Stored stored = VH_TRY(Read(key));
    if (stored.type == ValueType::DateTime)
        return MakeError("save store: key " + Quoted(key) + " holds a date-time, not an int");
    // Checked before the cast, since the column can hold more than an int.
    if (stored.value < INT_MIN || stored.value > INT_MAX)
        return MakeError("save store: key " + Quoted(key) + " holds " + std::to_string(stored.value) +
                         ", too large for an int");
    return static_cast<int>(stored.value);
}

// Any nonzero number is true, so a saved 7 or -1 loads as true.
ErrorOr<bool> SaveStore::LoadBool(std::string_view key) {
    Stored stored = VH_TRY(Read(key));
    if (stored.type == ValueType::DateTime)
        return MakeError("save store: key " + Quoted(key) + " holds a date-time, not a bool");
    return stored.value != 0;
}

// Stricter than the other two loads: both an int and a bool are refused.
ErrorOr<DateTime> SaveStore::LoadDateTime(std::string_view key) {
    Stored stored = VH_TRY(Read(key));
    if (stored.type != ValueType::DateTime)
        return MakeError("save store: key " + Quoted(key) + " holds a number, not a date-time");
    // The cast drops digits finer than the platform clock's tick; with a tick of 100 ns, 250 ns
    // loads as 200 ns.
    return DateTime(std::chrono::duration_cast<DateTime::duration>(std::chrono::nanoseconds(stored.value)));
}

ErrorOr<void> SaveStore::Delete(std::string_view key) {
    Query query = VH_TRY(database_.Prepare("DELETE FROM save_values WHERE key = ?1"));
    return query.Bind(1, key).Run();
}

ErrorOr<void> SaveStore::Write(std::string_view key, ValueType type, int64_t value) {
    // A single statement in autocommit mode is its own transaction, committed and synced on return.
    Query query =
        VH_TRY(database_.Prepare("INSERT INTO save_values (key, type, value) VALUES (?1, ?2, ?3) "
                                 "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"));
    // Held in a variable so that a failure is both logged and returned to the caller.
    ErrorOr<void> done = query.Bind(1, key).Bind(2, static_cast<int64_t>(type)).Bind(3, value).Run();
    if (done.IsError())
        Log::Warning("save store: saving " + Quoted(key) + " failed: " + done.GetError().message);
    return done;
}

// The typed loads all go through here, so a missing key is an error for each of them, not a
// default.
ErrorOr<SaveStore::Stored> SaveStore::Read(std::string_view key) {
    Query query = VH_TRY(database_.Prepare("SELECT type, value FROM save_values WHERE key = ?1"));
    if (!VH_TRY(query.Bind(1, key).Step()))
        return MakeError("save store: no key " + Quoted(key));
    int64_t type = query.ColumnInt(0);
    // Checked before the cast to ValueType, so the loads see only its three values. A new type
    // needs this upper bound raised too.
    if (type < 0 || type > 2)
        return MakeError("save store: key " + Quoted(key) + " has an unknown type " + std::to_string(type));
    return Stored{static_cast<ValueType>(type), query.ColumnInt(1)};
}

} // namespace vh
