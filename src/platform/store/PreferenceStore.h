// The engine's preference store: small named ints, floats and strings ("xtimer", the saved perks).
// Reading a key of another type, or a missing key, gives the caller's default.
#pragma once

#include "platform/ErrorOr.h"

#include <string>
#include <string_view>

namespace vh {

class Database;

class PreferenceStore {
public:
    explicit PreferenceStore(Database& database) : database_(database) {}

    bool HasKey(std::string_view key);
    int GetInt(std::string_view key, int defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});

    ErrorOr<void> SetInt(std::string_view key, int value);
    ErrorOr<void> SetFloat(std::string_view key, float value);
    ErrorOr<void> SetString(std::string_view key, std::string_view value);

    ErrorOr<void> DeleteKey(std::string_view key);
    ErrorOr<void> DeleteAll();

private:
    enum class ValueType : int { Int = 0, Float = 1, String = 2 };
    template <typename T> ErrorOr<void> Write(std::string_view key, ValueType type, T value);

    Database& database_;
};

} // namespace vh
