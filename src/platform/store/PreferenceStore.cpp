// Preferences on the preferences table: a type tag and a value column of that type.
#include "platform/store/PreferenceStore.h"

#include "platform/Log.h"
#include "platform/store/Database.h"

#include <climits>

namespace vh {

namespace {

// Shared by HasKey and the getters, which read the type from column 0 and the value from column 1;
// keep that order.
constexpr const char* kSelect = "SELECT type, value FROM preferences WHERE key = ?1";

} // namespace

// True for a key of any type, so a getter of another type may still return its default. A database
// error also reads as false, with a warning.
bool PreferenceStore::HasKey(std::string_view key) {
    auto found = [&]() -> ErrorOr<bool> {
        Query query = VH_TRY(database_.Prepare(kSelect));
        return query.Bind(1, key).Step();
    }();
    if (found.IsError()) {
        Log::Warning(found.GetError().message);
        return false;
    }
    return found.Value();
}

// A missing key or another type gives the default silently; a database error or a value out of
// range gives it with a warning.
int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
    auto value = [&]() -> ErrorOr<int> {
        Query query = VH_TRY(database_.Prepare(kSelect));
        if (!VH_TRY(query.Bind(1, key).Step()) || query.ColumnInt(0) != static_cast<int>(ValueType::Int))
            return defaultValue;
        const int64_t stored = query.ColumnInt(1);
        // The column is read as 64 bits, so the range is checked before narrowing: 2147483648
        // yields the default instead of a wrapped negative number.
        if (stored < INT_MIN || stored > INT_MAX)
            return MakeError("preference " + std::string(key) + ": " + std::to_string(stored) +
                             " is too large for an int");
        return static_cast<int>(stored);
    }();
    if (value.IsError()) {
        Log::Warning(value.GetError().message);
        return defaultValue;
    }
    return value.Value();
}

// Types are not converted: a key saved with SetInt as 3 gives the default here, not 3.0.
float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    auto value = [&]() -> ErrorOr<float> {
        Query query = VH_TRY(database_.Prepare(kSelect));
        if (!VH_TRY(query.Bind(1, key).Step()) || query.ColumnInt(0) != static_cast<int>(ValueType::Float))
            return defaultValue;
        // SetFloat widened the value to double, which holds every finite float exactly, so
        // narrowing it back loses nothing.
        return static_cast<float>(query.ColumnDouble(1));
    }();
    if (value.IsError()) {
        Log::Warning(value.GetError().message);
        return defaultValue;
    }
    return value.Value();
}

// The default arrives as a view and is copied into the returned string, so the result does not
// depend on the caller's buffer.
std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    auto value = [&]() -> ErrorOr<std::string> {
        Query query = VH_TRY(database_.Prepare(kSelect));
        if (!VH_TRY(query.Bind(1, key).Step()) || query.ColumnInt(0) != static_cast<int>(ValueType::String))
            return std::string(defaultValue);
        return query.ColumnText(1);
    }();
    if (value.IsError()) {
        Log::Warning(value.GetError().message);
        return std::string(defaultValue);
    }
    return value.ReleaseValue();
}

// Each setter passes a matching tag and value type to Write: int64_t, double or string_view. The
// getters rely on that tag to decide whether the value column is theirs to read.
ErrorOr<void> PreferenceStore::SetInt(std::string_view key, int value) {
    return Write(key, ValueType::Int, int64_t{value});
}

ErrorOr<void> PreferenceStore::SetFloat(std::string_view key, float value) {
    return Write(key, ValueType::Float, static_cast<double>(value));
}

ErrorOr<void> PreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, ValueType::String, value);
}

// Removing a missing key deletes no rows and is not an error.
ErrorOr<void> PreferenceStore::DeleteKey(std::string_view key) {
    Query query = VH_TRY(database_.Prepare("DELETE FROM preferences WHERE key = ?1"));
    return query.Bind(1, key).Run();
}

ErrorOr<void> PreferenceStore::DeleteAll() {
    Query query = VH_TRY(database_.Prepare("DELETE FROM preferences"));
    return query.Run();
}

// Replaces type and value together, so a key can change type: after SetString over an int, GetInt
// returns its default. The template is defined here because only the setters in this file use it.
template <typename T> ErrorOr<void> PreferenceStore::Write(std::string_view key, ValueType type, T value) {
    auto done = [&]() -> ErrorOr<void> {
        Query query = VH_TRY(database_.Prepare("INSERT INTO preferences (key, type, value) VALUES (?1, ?2, ?3) "
                                               "ON CONFLICT (key) DO UPDATE SET type = excluded.type, "
                                               "value = excluded.value"));
        return query.Bind(1, key).Bind(2, static_cast<int64_t>(type)).Bind(3, value).Run();
    }();
    // Logged here as well as returned, so a failed save leaves a trace even when the caller drops
    // the result.
    if (done.IsError())
        Log::Warning("preferences: saving \"" + std::string(key) + "\" failed: " + done.GetError().message);
    return done;
}

} // namespace vh
