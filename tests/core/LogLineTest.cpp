// The runner's log line written in place must be the very text the JSON values gave: the golden replay and
// every tool that reads run logs compare it byte for byte.
#include "core/LogLine.h"

#include "platform/Log.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace vh {
namespace {

// Makes the same log line in two ways, with WriteLogLine into a caller's string and with
// BuildLogLine, and wants equal bytes from both. The first test crosses times, messages, context
// names and levels in valid UTF-8. The second feeds broken UTF-8, which AppendLogString has to
// decline with nothing appended, while the whole line still comes out with a replacement
// character. Both tests keep one string for all their lines, so text left over from an earlier
// line would show as a mismatch.
TEST(LogLineTest, InPlaceLinesAreTheTextTheJsonValuesGive) {
    const float times[] = {0.0f,
                           0.016666668f,
                           0.2f,
                           1.0f,
                           61.35f,
                           123456.79f,
                           1e-5f,
                           9.9e-6f,
                           3.4e14f,
                           1e15f,
                           1e20f,
                           -2.5f,
                           -0.0f,
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::denorm_min()};
    // Two strings carry an explicit length because the plain constructor stops at the first NUL:
    // without the 12, the one with a NUL inside would end after four characters.
    const std::string messages[] = {"",
                                    "spawning wave3",
                                    "Runner-North-12-2",
                                    "quotes \" and \\ backslash / slash",
                                    "tab\tline\nfeed\rreturn\bback\fform",
                                    std::string("control \x01\x1f and \x7f", 16),
                                    std::string("nul \0 inside", 12),
                                    "ünïcödé → ✓ 🎵",
                                    "a long line past what a string holds in place, with more words than that"};
    const std::string names[] = {"", "SpawnManager", "Tower \"A\"", "Café"};
    std::string line;
    int checked = 0;
    for (float time : times) {
        for (const std::string& message : messages) {
            for (const std::string& name : names) {
                for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
                    LogRecord record{level, message, name, name.empty() ? 0 : -42 + checked % 7};
                    // Two lines in three get a power of two, up to 2^39, so frame numbers wider
                    // than 32 bits are written too: count 38 gives 2^38, while 39 divides by three
                    // and gives 0. The shifted 1 has to be 64 bits wide for this.
                    const int64_t frame = checked % 3 == 0 ? 0 : int64_t{1} << (checked % 40);
                    WriteLogLine(line, frame, time, record);
                    ASSERT_EQ(line, BuildLogLine(frame, time, record))
                        << "time " << time << ", message '" << message << "', context '" << name << "'";
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(checked, 16 * 9 * 4 * 3);
}

TEST(LogLineTest, TextThatIsNotUtf8IsReplacedAsTheJsonDumpReplacesIt) {
    const std::string broken[] = {"\xff",         "abc\xc3",  "\xc3\x28",         "\xe2\x82",
                                  "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80", "ok \x80 then ok"};
    std::string line;
    for (const std::string& text : broken) {
        std::string out;
        EXPECT_FALSE(AppendLogString(out, text)) << text;
        EXPECT_TRUE(out.empty());
        // The bad text goes first into the message, then into the context name, since either one
        // alone must bring in the replacement.
        for (bool inName : {false, true}) {
            LogRecord record{LogLevel::Warning, inName ? "fine" : text, inName ? text : "", 3};
            WriteLogLine(line, 9, 1.5f, record);
            EXPECT_EQ(line, BuildLogLine(9, 1.5f, record));
            EXPECT_NE(line.find("\xef\xbf\xbd"), std::string::npos) << "the replacement character stands in";
        }
    }
}

} // namespace
} // namespace vh
