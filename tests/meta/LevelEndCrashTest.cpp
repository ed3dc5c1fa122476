// A process killed while it records level wins: the file stays sound and holds whole wins only: every
// completed level has its stars and its gears paid, and no level has stars or gears without its completion.
#include "platform/Log.h"
#include "platform/store/StoreTestSupport.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace vh {
namespace {

int Reward(int level) {
    return 10 * level;
}

// Wins Level 1, Level 2, … in order, acknowledging each win once the call returned.
[[noreturn]] void WinUntilKilled(const std::filesystem::path& file, int ackFd) {
    Log::SetConsoleEnabled(false);
    auto stores = Stores::Open(file);
    if (stores.IsError())
        _exit(1);
    for (int level = 1; level <= 40; ++level) {
        auto done = stores.Value()->RecordLevelWin("Level " + std::to_string(level), {"star_1", "star_2", "star_3"},
                                                   "coins", Reward(level));
        char ack = done.IsError() ? 'x' : 'k';
        if (write(ackFd, &ack, 1) != 1 || done.IsError())
            _exit(1);
    }
    // Every level won: wait to be killed like the others.
    for (;;)
        pause();
}

TEST(LevelEndCrashTest, AKilledLevelEndLeavesTheOldOrTheNewProgressNeverAMix) {
    std::mt19937 random(77);
    for (int run = 0; run < 25; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        test::ScratchFolder folder;
        std::filesystem::path file = folder / "vornhald.db";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        int killAfter = std::uniform_int_distribution<int>(0, 12)(random);
        int spin = std::uniform_int_distribution<int>(0, 300000)(random);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WinUntilKilled(file, fds[1]);
        }
        close(fds[1]);
        int acks = 0;
        char ack = 0;
        while (acks < killAfter && read(fds[0], &ack, 1) == 1) {
            ASSERT_EQ(ack, 'k');
            ++acks;
        }
        volatile unsigned sink = 0;
        for (int i = 0; i < spin; ++i)
            sink = sink + static_cast<unsigned>(i);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        while (read(fds[0], &ack, 1) == 1)
            acks += ack == 'k' ? 1 : 0;
        close(fds[0]);

        auto stores = test::OpenStores(file);
        ASSERT_TRUE(stores);
        EXPECT_EQ(stores->database().IntegrityCheck().Value(), "ok");
        LevelProgressStore& levels = stores->levelProgress();
        int completed = 0;
        int expectedCoins = 0;
        for (int level = 1; level <= 40; ++level) {
            std::string name = "Level " + std::to_string(level);
            bool done = levels.IsCompleted(name);
            int flags = 0;
            for (const char* flag : {"star_1", "star_2", "star_3"})
                flags += levels.GetBool(name, flag) ? 1 : 0;
            EXPECT_EQ(flags, done ? 3 : 0) << name;
            if (done) {
                EXPECT_EQ(completed, level - 1) << "wins are recorded in order";
                ++completed;
                expectedCoins += Reward(level);
                EXPECT_FALSE(levels.IsLocked("Level " + std::to_string(level + 1 > 40 ? 40 : level + 1)));
            }
        }
        EXPECT_EQ(stores->ledger().GetBalance("coins"), expectedCoins);
        // Each acknowledged win is on disk; the one in flight may or may not be.
        EXPECT_GE(completed, acks);
        EXPECT_LE(completed, acks + 1);
    }
}

} // namespace
} // namespace vh
