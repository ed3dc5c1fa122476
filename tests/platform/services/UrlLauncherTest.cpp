// Opening pages: only http(s), and the address reaches the opener as one argument, never through a shell.
#include "platform/services/UrlLauncher.h"

#include "../store/StoreTestSupport.h"
#include "platform/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace vh {
namespace {

using test::ScratchFolder;

// Line ends are dropped and a final one adds no empty entry. A missing file gives an empty list.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(UrlLauncherTest, OnlyWebAddressesPass) {
    struct Case {
        const char* url;
        bool accepted;
    };
    // The scheme may be in capitals, an empty host is refused with or without a path after it, and
    // a line break is refused even behind a good host. The address with a semicolon and a space
    // passes, because protection from the shell comes from how the opener is started, not from
    // filtering characters.
    const Case cases[] = {
        {"https://example.com/vornhald", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/x?y=1#z", true},
        {"https://x.test/a;touch /tmp/pwned", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com", false},
        {"-e https://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.com/\nsecond line", false},
        {"", false},
    };
    XdgUrlLauncher launcher("xdg-open");
    for (const Case& c : cases) {
        EXPECT_EQ(!ValidateWebUrl(c.url).IsError(), c.accepted) << c.url;
        // BuildArguments must agree with ValidateWebUrl on each address, so a caller that skips
        // the separate check still gets an error for a refused one.
        auto arguments = launcher.BuildArguments(c.url);
        ASSERT_EQ(!arguments.IsError(), c.accepted) << c.url;
        if (c.accepted) {
            EXPECT_EQ(arguments.Value(), (std::vector<std::string>{launcher.opener(), c.url}));
        }
    }
}

// A small shell script takes the place of the real opener and writes down what it was started
// with, so the tests can compare the arguments that arrived with the address that was sent.
class FakeOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = folder / "fake-opener";
        output = folder / "argv.txt";
        // Records its argument count and each argument on its own line; nothing else.
        std::ofstream(script) << "#!/bin/sh\nprintf 'argc=%s\\n' \"$#\" >> '" << output.string()
                              << "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << output.string() << "'; done\n";
        // The script needs execute permission to be started as a program. The temporary stream
        // above is closed at the end of its statement, so the script is complete by now.
        chmod(script.c_str(), 0755);
    }

    ScratchFolder folder;
    std::filesystem::path script;
    std::filesystem::path output;
};

TEST_F(FakeOpenerTest, ShellCharactersReachTheOpenerAsOneArgument) {
    std::string pwned = (folder / "pwned").string();
    // This path lies outside the scratch folder and may exist for other reasons, so its absence is
    // checked at the end only if it was absent at the start.
    bool tmpPwnedBefore = std::filesystem::exists("/tmp/pwned");
    // The addresses try a separator, both forms of command substitution, and quotes that would
    // close a quoted argument. Had a shell read them, a touch could create one of the pwned files.
    const std::string urls[] = {
        "https://x.test/a;touch /tmp/pwned",     "https://x.test/a;touch " + pwned,
        "https://x.test/$(touch " + pwned + ")", "https://x.test/`touch " + pwned + "`",
        "https://x.test/a' && touch '" + pwned,  "https://x.test/a\" | touch \"" + pwned,
    };
    XdgUrlLauncher launcher(script.string());
    std::vector<std::string> expected;
    for (const std::string& url : urls) {
        ASSERT_TRUE(launcher.OpenURL(url)) << url;
        // A launch writes two lines, the count and the address. Splitting the first address at its
        // space would give argc=2 and two shorter lines instead.
        expected.push_back("argc=1");
        expected.push_back(url);
        // One at a time, so the lines of two openers cannot interleave.
        for (int status : launcher.WaitAll())
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(ReadLines(output), expected);
    EXPECT_FALSE(std::filesystem::exists(pwned));
    if (!tmpPwnedBefore) {
        EXPECT_FALSE(std::filesystem::exists("/tmp/pwned"));
    }
}

TEST_F(FakeOpenerTest, RefusedAddressesStartNothing) {
    XdgUrlLauncher launcher(script.string());
    LogCapture log;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "sh -c 'touch x'"})
        EXPECT_FALSE(launcher.OpenURL(url)) << url;
    // No child to wait for and no output file show together that the script was not started,
    // beyond OpenURL returning false.
    EXPECT_TRUE(launcher.WaitAll().empty());
    EXPECT_FALSE(std::filesystem::exists(output));
    ASSERT_EQ(log.records.size(), 3u);
    for (const LogRecord& record : log.records)
        EXPECT_EQ(record.level, LogLevel::Warning);
}

TEST_F(FakeOpenerTest, TheEnvironmentChoosesTheOpener) {
    // The variable wins over the constructor's argument. It is unset straight after construction,
    // so the launcher must have kept the value and cannot look it up when a page is opened.
    setenv("VORNHALD_URL_OPENER", script.c_str(), 1);
    XdgUrlLauncher launcher("xdg-open");
    unsetenv("VORNHALD_URL_OPENER");
    EXPECT_EQ(launcher.opener(), script.string());
    ASSERT_TRUE(launcher.OpenURL("https://example.com/store"));
    // OpenURL can return while the script is still running, so its output is read after the wait.
    launcher.WaitAll();
    EXPECT_EQ(ReadLines(output), (std::vector<std::string>{"argc=1", "https://example.com/store"}));
}

// The address is a good one, so the failure comes from the program that does not exist. It must
// show in OpenURL's own result, not just in an exit status collected later.
TEST_F(FakeOpenerTest, AMissingOpenerIsReported) {
    XdgUrlLauncher launcher((folder / "no-such-program").string());
    LogCapture log;
    EXPECT_FALSE(launcher.OpenURL("https://example.com"));
    EXPECT_EQ(log.records.size(), 1u);
}

} // namespace
} // namespace vh
