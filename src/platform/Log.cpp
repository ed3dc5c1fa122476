// Log facade: fans each record out to the console and to the installed sinks, in installation order.
#include "platform/Log.h"

#include "platform/Object.h"

#include <algorithm>
#include <memory>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace vh {

namespace {

// What one write of a record needs, kept from line to line so that a line costs no heap once its strings have
// grown to the longest text (a record's strings and the copy of the sink list keep their capacity).
struct Pass {
    LogRecord record;
    std::vector<LogSink*> sinks;
};

struct LogState {
    std::vector<LogSink*> sinks;
    bool console = true;
    std::shared_ptr<spdlog::logger> logger;
    // One pass per nesting depth: a sink may log while it writes.
    std::vector<std::unique_ptr<Pass>> passes;
    size_t depth = 0;

    spdlog::logger& Console() {
        if (!logger) {
            logger = spdlog::stderr_color_st("vornhald");
            logger->set_pattern("[%l] %v");
        }
        return *logger;
    }
};

LogState& State() {
    static LogState state;
    return state;
}

void Emit(LogLevel level, std::string_view message, const Object* context) {
    LogState& state = State();
    if (state.depth == state.passes.size())
        state.passes.push_back(std::make_unique<Pass>());
    Pass& pass = *state.passes[state.depth];
    struct Depth {
        size_t& depth;
        explicit Depth(size_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } nested(state.depth);

    LogRecord& record = pass.record;
    record.level = level;
    record.message.assign(message);
    if (context) {
        record.contextName.assign(context->GetName());
        record.contextId = context->GetInstanceID();
    } else {
        record.contextName.clear();
        record.contextId = 0;
    }
    if (state.console) {
        auto spdLevel = level == LogLevel::Info      ? spdlog::level::info
                        : level == LogLevel::Warning ? spdlog::level::warn
                                                     : spdlog::level::err;
        if (context)
            state.Console().log(spdLevel, "{} ({})", record.message, record.contextName);
        else
            state.Console().log(spdLevel, "{}", record.message);
    }
    // Sinks may remove themselves while writing; walk a copy.
    pass.sinks.assign(state.sinks.begin(), state.sinks.end());
    for (LogSink* sink : pass.sinks)
        sink->Write(record);
}

} // namespace

namespace Log {

void Info(std::string_view message, const Object* context) {
    Emit(LogLevel::Info, message, context);
}
void Warning(std::string_view message, const Object* context) {
    Emit(LogLevel::Warning, message, context);
}
void Error(std::string_view message, const Object* context) {
    Emit(LogLevel::Error, message, context);
}

void AddSink(LogSink* sink) {
    State().sinks.push_back(sink);
}

void RemoveSink(LogSink* sink) {
    auto& sinks = State().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void SetConsoleEnabled(bool enabled) {
    State().console = enabled;
}
bool IsConsoleEnabled() {
    return State().console;
}

} // namespace Log

LogCapture::LogCapture(bool quiet) : consoleWas_(Log::IsConsoleEnabled()) {
    if (quiet)
        Log::SetConsoleEnabled(false);
    Log::AddSink(this);
}

LogCapture::~LogCapture() {
    Log::RemoveSink(this);
    Log::SetConsoleEnabled(consoleWas_);
}

bool LogCapture::Contains(std::string_view message) const {
    return Count(message) > 0;
}

int LogCapture::Count(std::string_view message) const {
    return static_cast<int>(
        std::count_if(records.begin(), records.end(), [&](const LogRecord& r) { return r.message == message; }));
}

} // namespace vh
