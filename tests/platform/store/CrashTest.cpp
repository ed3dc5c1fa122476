// A writer killed with SIGKILL at seeded moments: every write it saw return is there, and the file is sound.
#include "StoreTestSupport.h"
#include "platform/Log.h"

#include <csignal>
#include <cstdint>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

constexpr uint32_t kFailed = 0xFFFFFFFFu;

std::string KeyFor(int run, uint32_t i) {
    return "run" + std::to_string(run) + "_" + std::to_string(i);
}

// Even steps save an int, odd steps add one coin; each step is acknowledged only after its call returned.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& file, int run, int ackFd) {
    Log::SetConsoleEnabled(false);
    auto stores = Stores::Open(file);
    if (stores.IsError()) {
        (void)!write(ackFd, &kFailed, sizeof kFailed);
        _exit(1);
    }
    for (uint32_t i = 0;; ++i) {
        ErrorOr<void> done = i % 2 == 0 ? stores.Value()->saveStore().Save(static_cast<int>(i), KeyFor(run, i))
                                        : stores.Value()->ledger().IncreaseFunds("coins", 1);
        uint32_t ack = done.IsError() ? kFailed : i;
        if (write(ackFd, &ack, sizeof ack) != sizeof ack || done.IsError())
            _exit(1);
    }
}

bool ReadAck(int fd, uint32_t& ack) {
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&ack);
    while (got < sizeof ack) {
        ssize_t n = read(fd, bytes + got, sizeof ack - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

TEST(CrashTest, KilledWritersLoseNothingThatReturned) {
    ScratchFolder folder;
    std::filesystem::path file = folder / "vornhald.db";
    std::mt19937 random(20240305);
    int coins = 0;

    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // Kill after a seeded number of acknowledged writes, then after a seeded amount of busy work, so the
        // signal lands at varying points inside a write.
        int killAfter = std::uniform_int_distribution<int>(0, 30)(random);
        int spin = std::uniform_int_distribution<int>(0, 200000)(random);

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            WriteUntilKilled(file, run, pipeFds[1]);
        }
        close(pipeFds[1]);

        std::vector<uint32_t> acks;
        uint32_t ack = 0;
        while (static_cast<int>(acks.size()) < killAfter && ReadAck(pipeFds[0], ack))
            acks.push_back(ack);
        volatile unsigned sink = 0;
        for (int i = 0; i < spin; ++i)
            sink = sink + static_cast<unsigned>(i);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        // Acknowledgements already in the pipe are writes that returned before the kill.
        while (ReadAck(pipeFds[0], ack))
            acks.push_back(ack);
        close(pipeFds[0]);
        for (uint32_t a : acks)
            ASSERT_NE(a, kFailed) << "a write failed in the writer";

        LogCapture log;
        auto stores = OpenStores(file);
        ASSERT_TRUE(stores);
        EXPECT_FALSE(stores->recovery().has_value()) << stores->recovery()->message;
        EXPECT_EQ(stores->database().IntegrityCheck().Value(), "ok");
        int ledgerAcks = 0;
        for (uint32_t a : acks) {
            if (a % 2 == 0) {
                auto value = stores->saveStore().LoadInt(KeyFor(run, a));
                ASSERT_FALSE(value.IsError()) << value.GetError().message;
                EXPECT_EQ(value.Value(), static_cast<int>(a));
            } else {
                ++ledgerAcks;
            }
        }
        // The coin in flight when the signal came may or may not have landed.
        int balance = stores->ledger().GetBalance("coins");
        EXPECT_GE(balance, coins + ledgerAcks);
        EXPECT_LE(balance, coins + ledgerAcks + 1);
        coins = balance;
    }
}

} // namespace
} // namespace vh
