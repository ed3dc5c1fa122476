// The one logging facade of the game and the engine. The game writes many exact lines, so every record also
// reaches the installed sinks (the scenario runner's log, a test's capture).
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vh {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::string contextName; // empty without a context object
    int contextId = 0;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogRecord& record) = 0;
};

namespace Log {

void Info(std::string_view message, const Object* context = nullptr);
void Warning(std::string_view message, const Object* context = nullptr);
void Error(std::string_view message, const Object* context = nullptr);

// A line made of texts and whole numbers, written into `buffer` (kept by the caller, so that a line written
// again and again costs no heap once the buffer has grown): Log::Info(Log::Text(line_, "wave ", id + 1), this).
template <typename... Parts> std::string_view Text(std::string& buffer, const Parts&... parts) {
    buffer.clear();
    auto append = [&buffer](const auto& part) {
        using P = std::decay_t<decltype(part)>;
        if constexpr (std::is_integral_v<P> && !std::is_same_v<P, char> && !std::is_same_v<P, bool>) {
            char digits[24];
            auto [end, ec] = std::to_chars(digits, digits + sizeof digits, part);
            buffer.append(digits, end);
        } else {
            buffer.append(std::string_view(part));
        }
    };
    (append(parts), ...);
    return buffer;
}

void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
// Console output (stderr through spdlog); the runner and tests that capture may turn it off.
void SetConsoleEnabled(bool enabled);
bool IsConsoleEnabled();

} // namespace Log

// Collects every record while it lives; quiet by default so tests do not spam the console.
class LogCapture : public LogSink {
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const LogRecord& record) override { records.push_back(record); }
    bool Contains(std::string_view message) const;
    int Count(std::string_view message) const;
    void Clear() { records.clear(); }

    std::vector<LogRecord> records;

private:
    bool consoleWas_;
};

} // namespace vh
