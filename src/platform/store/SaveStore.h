// The save store: typed values by key (int, bool, date-time), each written through at once.
//
// One key holds one value. Ints and bools read as each other, so two readers of different types agree:
// a bool reads as the int 0 or 1, an int reads as the bool "value != 0". A date-time only reads as a
// date-time; reading it as anything else, or reading a missing key, is an error the caller sees.
#pragma once

#include "platform/ErrorOr.h"

#include <chrono>
#include <string>
#include <string_view>

namespace vh {

class Database;

// Wall-clock instants, kept to the nanosecond.
using DateTime = std::chrono::system_clock::time_point;

class SaveStore {
public:
    explicit SaveStore(Database& database) : database_(database) {}

    bool Exists(std::string_view key);

    ErrorOr<void> Save(int value, std::string_view key);
    ErrorOr<void> Save(bool value, std::string_view key);
    ErrorOr<void> Save(DateTime value, std::string_view key);
    // A string literal would otherwise pick the bool overload.
    ErrorOr<void> Save(const char*, std::string_view) = delete;

    ErrorOr<int> LoadInt(std::string_view key);
    ErrorOr<bool> LoadBool(std::string_view key);
    ErrorOr<DateTime> LoadDateTime(std::string_view key);

    // Load<int>, Load<bool>, Load<DateTime>.
    template <typename T> ErrorOr<T> Load(std::string_view key);

    // Removes one key; removing a missing key is not an error.
    ErrorOr<void> Delete(std::string_view key);

private:
    enum class ValueType : int { Int = 0, Bool = 1, DateTime = 2 };
    struct Stored {
        ValueType type;
        int64_t value;
    };
    ErrorOr<void> Write(std::string_view key, ValueType type, int64_t value);
    ErrorOr<Stored> Read(std::string_view key);

    Database& database_;
};

template <> inline ErrorOr<int> SaveStore::Load<int>(std::string_view key) {
    return LoadInt(key);
}
template <> inline ErrorOr<bool> SaveStore::Load<bool>(std::string_view key) {
    return LoadBool(key);
}
template <> inline ErrorOr<DateTime> SaveStore::Load<DateTime>(std::string_view key) {
    return LoadDateTime(key);
}

} // namespace vh
