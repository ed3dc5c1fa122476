// The result of work on outside input (a content file, a save, an argument): a value, or an error that
// says what was wrong and where. Callers must look at it.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vh {

struct Error {
    std::string message;
};

inline Error MakeError(std::string message) {
    return Error{std::move(message)};
}

template <typename T> class [[nodiscard]] ErrorOr {
public:
    ErrorOr(T value) : data_(std::move(value)) {}
    ErrorOr(Error error) : data_(std::move(error)) {}

    bool IsError() const { return std::holds_alternative<Error>(data_); }
    explicit operator bool() const { return !IsError(); }
    T& Value() { return std::get<T>(data_); }
    const T& Value() const { return std::get<T>(data_); }
    T ReleaseValue() { return std::move(std::get<T>(data_)); }
    const Error& GetError() const { return std::get<Error>(data_); }
    Error ReleaseError() { return std::move(std::get<Error>(data_)); }

private:
    std::variant<T, Error> data_;
};

template <> class [[nodiscard]] ErrorOr<void> {
public:
    ErrorOr() = default;
    ErrorOr(Error error) : error_(std::move(error)), failed_(true) {}

    bool IsError() const { return failed_; }
    explicit operator bool() const { return !failed_; }
    void ReleaseValue() {}
    const Error& GetError() const { return error_; }
    Error ReleaseError() { return std::move(error_); }

private:
    Error error_;
    bool failed_ = false;
};

} // namespace vh

// Evaluates an ErrorOr expression; on error returns the error from the enclosing function, otherwise yields
// the value. Uses a statement expression (GCC and clang).
#define VH_TRY(expression)                                                                                             \
    __extension__({                                                                                                    \
        auto _vhTryResult = (expression);                                                                              \
        if (_vhTryResult.IsError())                                                                                    \
            return _vhTryResult.ReleaseError();                                                                        \
        _vhTryResult.ReleaseValue();                                                                                   \
    })
