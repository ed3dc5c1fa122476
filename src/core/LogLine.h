// The scenario runner's JSON line for a log record, written into a kept string so that a line costs no heap
// once the string has grown to the longest line. The text is exactly what the JSON library's dump gives.
#pragma once

#include "platform/Log.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vh {

// A float as the runner's log writes it: its shortest text read back as a JSON number.
void AppendLogNumber(std::string& out, float value);
// A JSON string with its escapes; false (and nothing appended) when `text` is not valid UTF-8.
bool AppendLogString(std::string& out, std::string_view text);
// {"frame":..,"time":..,"log":..,"message":..,"context":..} without the line break; replaces `out`.
void WriteLogLine(std::string& out, int64_t frame, float time, const LogRecord& record);
// The same line built through JSON values (the way it was always made): the check for the one above, and
// what a record that is not valid UTF-8 takes.
std::string BuildLogLine(int64_t frame, float time, const LogRecord& record);

} // namespace vh
