// A process killed while it records level wins: the file stays sound and holds whole wins only: every
// completed level has its stars and its gears paid, and no level has stars or gears without its completion.
#include "core/GameControl.h"
#include "meta/MetaServices.h"
#include "meta/MyCanvasControl.h"
#include "platform/Log.h"
#include "platform/assets/SceneManager.h"
#include "platform/store/StoreTestSupport.h"
#include "support/GameWorld.h"

#include <atomic>
#include <csignal>
#include <random>
#include <sqlite3.h>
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

// The level-end flow itself, killed at each of its file writes in turn: a child process plays a real level
// scene to its victory panel on a database whose file layer kills the process at the n-th write or sync
// once the level's end is armed. Every kill point leaves the earlier win and either all or none of this one.
namespace flow {

std::atomic<int> writesLeft{-1}; // below 0: not armed
std::atomic<int> writesSeen{0};
sqlite3_vfs wrapped;
sqlite3_vfs* real = nullptr;

struct File {
    sqlite3_file base;
    sqlite3_file* inner;
};

void CountWrite() {
    writesSeen.fetch_add(1);
    if (writesLeft.load() > 0 && writesLeft.fetch_sub(1) == 1)
        kill(getpid(), SIGKILL);
}

sqlite3_file* Inner(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->inner;
}

int Close(sqlite3_file* f) {
    int rc = Inner(f)->pMethods ? Inner(f)->pMethods->xClose(Inner(f)) : SQLITE_OK;
    return rc;
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return Inner(f)->pMethods->xRead(Inner(f), p, n, o);
}
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    CountWrite();
    return Inner(f)->pMethods->xWrite(Inner(f), p, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    CountWrite();
    return Inner(f)->pMethods->xTruncate(Inner(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    CountWrite();
    return Inner(f)->pMethods->xSync(Inner(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Inner(f)->pMethods->xFileSize(Inner(f), size);
}
int Lock(sqlite3_file* f, int l) {
    return Inner(f)->pMethods->xLock(Inner(f), l);
}
int Unlock(sqlite3_file* f, int l) {
    return Inner(f)->pMethods->xUnlock(Inner(f), l);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Inner(f)->pMethods->xSectorSize(Inner(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Inner(f)->pMethods->xShmMap(Inner(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Inner(f)->pMethods->xShmLock(Inner(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Inner(f)->pMethods->xShmBarrier(Inner(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Inner(f)->pMethods->xShmUnmap(Inner(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
    return Inner(f)->pMethods->xFetch(Inner(f), o, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return Inner(f)->pMethods->xUnfetch(Inner(f), o, p);
}

const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    file->inner->pMethods = nullptr;
    int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    // SQLite calls xClose on a failed open only when pMethods is set.
    file->base.pMethods = file->inner->pMethods ? &kMethods : nullptr;
    return rc;
}

// Every file SQLite opens from here on goes through the counting layer.
void Install() {
    real = sqlite3_vfs_find(nullptr);
    wrapped = *real;
    wrapped.zName = "vh-kill-at-write";
    wrapped.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    wrapped.xOpen = Open;
    sqlite3_vfs_register(&wrapped, 1);
}

// Life left for a level's win: each level a different star count (3, 1, 2, …).
int LifeFor(int level) {
    static constexpr int kLife[3] = {25, 5, 14};
    return kLife[level % 3];
}
int StarsFor(int level) {
    return MyCanvasControl::StarsForLife(LifeFor(level));
}

bool SendAll(int fd, const void* data, size_t size) {
    return write(fd, data, size) == static_cast<ssize_t>(size);
}

// Wins Level 1, then arms the file layer to kill at the `killAt`-th write of Level 2's end (0: never) and
// wins that; reports the writes Level 2's end made, then waits to be killed.
[[noreturn]] void PlayLevelEnds(const std::filesystem::path& file, int killAt, int reportFd) {
    Log::SetConsoleEnabled(false);
    Install();
    auto stores = Stores::Open(file);
    auto settings = LoadSettings(std::string(VH_SOURCE_DIR) + "/content/settings.json");
    if (stores.IsError() || settings.IsError())
        _exit(1);
    MetaServices::Install(std::make_unique<MetaServices>(*stores.Value(), settings.Value()));
    {
        test::GameWorld game;
        for (int level = 1; level <= 2; ++level) {
            auto loaded = SceneManager::Get(game.world).LoadScene("Level 1");
            if (loaded.IsError())
                _exit(2);
            game.world.RunFrames(2);
            MetaServices::Get()->levels().SetCurrentLevel("Level " + std::to_string(level));
            GameControl::GainLife(LifeFor(level) - GameControl::GetPlayerLife());
            if (level == 2) {
                writesSeen = 0;
                writesLeft = killAt > 0 ? killAt : -1;
            }
            GameControl::GameOver(true);
            writesLeft = -1;
        }
        int seen = writesSeen.load();
        if (!SendAll(reportFd, &seen, sizeof seen))
            _exit(3);
        for (;;)
            pause();
    }
}

struct Outcome {
    bool killedInFlow = false;
    int writes = -1; // the writes of Level 2's end, when it finished
};

Outcome RunChild(const std::filesystem::path& file, int killAt) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        PlayLevelEnds(file, killAt, fds[1]);
    }
    close(fds[1]);
    Outcome outcome;
    int seen = 0;
    if (read(fds[0], &seen, sizeof seen) == static_cast<ssize_t>(sizeof seen))
        outcome.writes = seen;
    kill(child, SIGKILL);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    close(fds[0]);
    outcome.killedInFlow = outcome.writes < 0;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "exit " << WEXITSTATUS(status);
    return outcome;
}

} // namespace flow

TEST(LevelEndCrashTest, TheLevelEndFlowKilledAtEachOfItsWritesKeepsTheOldOrTheNewProgress) {
    // A first run counts the file writes of the second level's end.
    int writes = 0;
    {
        test::ScratchFolder folder;
        flow::Outcome dry = flow::RunChild(folder / "vornhald.db", 0);
        ASSERT_FALSE(dry.killedInFlow);
        writes = dry.writes;
        ASSERT_GT(writes, 0) << "the level end writes the database";
    }
    const int base1 = 20, base2 = 22;
    int oldSeen = 0, newSeen = 0;
    for (int killAt = 1; killAt <= writes + 1; ++killAt) {
        SCOPED_TRACE("killed at write " + std::to_string(killAt) + " of " + std::to_string(writes));
        test::ScratchFolder folder;
        std::filesystem::path file = folder / "vornhald.db";
        flow::Outcome outcome = flow::RunChild(file, killAt);
        EXPECT_EQ(outcome.killedInFlow, killAt <= writes);

        auto stores = test::OpenStores(file);
        ASSERT_TRUE(stores);
        EXPECT_EQ(stores->database().IntegrityCheck().Value(), "ok");
        LevelProgressStore& levels = stores->levelProgress();
        auto stars = [&](const std::string& level) {
            int n = 0;
            for (const char* flag : {"star_1", "star_2", "star_3"})
                n += levels.GetBool(level, flag) ? 1 : 0;
            return n;
        };
        // The earlier win is whole whatever happened later.
        EXPECT_TRUE(levels.IsCompleted("Level 1"));
        EXPECT_EQ(stars("Level 1"), flow::StarsFor(1));
        EXPECT_FALSE(levels.IsLocked("Level 2"));
        int oldCoins = flow::StarsFor(1) * base1;
        if (levels.IsCompleted("Level 2")) {
            ++newSeen;
            EXPECT_EQ(stars("Level 2"), flow::StarsFor(2));
            EXPECT_FALSE(levels.IsLocked("Level 3"));
            EXPECT_EQ(stores->ledger().GetBalance("coins"), oldCoins + flow::StarsFor(2) * base2);
        } else {
            ++oldSeen;
            EXPECT_EQ(stars("Level 2"), 0);
            EXPECT_TRUE(levels.IsLocked("Level 3"));
            EXPECT_EQ(stores->ledger().GetBalance("coins"), oldCoins);
        }
    }
    EXPECT_GT(oldSeen, 0) << "a kill before the commit keeps the old progress";
    EXPECT_GT(newSeen, 0) << "a kill after the commit keeps the new progress";
}

} // namespace
} // namespace vh
