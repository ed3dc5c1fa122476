// Opening the database: a broken or foreign file is kept under a new name and a fresh store starts.
#include "StoreTestSupport.h"
#include "platform/Log.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

// Whether any captured record's message has `text` in it.
bool DatabaseLogMentions(const LogCapture& log, std::string_view text) {
    return std::any_of(log.records.begin(), log.records.end(),
                       [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; });
}

// Reads the bytes unchanged, so that files can be compared exactly. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lists the databases that were renamed. Their -wal and -shm companions can be moved along with
// them and are left out, so one broken database counts once.
std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".broken-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

// A real SQLite file of some other program.
void WriteForeignDatabase(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    // ASSERT can be used in functions returning void only, and here it ends this helper, not the
    // test that called it.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The file is valid SQLite with a table and a row in it; its application id, different from
    // the one in WriteOtherFormat, marks it as foreign.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA application_id=12345; CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// A file of some other program that never set an application id.
void WriteForeignDatabaseWithoutId(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // SQLite reports an application id of 0 when none was set, for an empty new database as well.
    // The id therefore cannot tell this file from a fresh one; the table with content can.
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES ('mine');", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
}

// Our application id, but a ledger table without its balance column.
void WriteOtherFormat(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The id matches, so a check of the id alone would accept this file. The missing balance
    // column is found only by looking at the tables.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA application_id=1447578692; CREATE TABLE currency (name TEXT PRIMARY KEY);"
                           "INSERT INTO currency VALUES ('coins');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Keeps the first 200 bytes of a sound file of ours (the header survives, the pages do not).
void WriteTruncatedDatabase(const std::filesystem::path& path) {
    {
        // The inner scope closes the stores before the file's bytes are read and rewritten below.
        auto stores = OpenStores(path);
        ASSERT_TRUE(stores);
        for (int i = 0; i < 200; ++i)
            ASSERT_FALSE(stores->saveStore().Save(i, "k" + std::to_string(i)).IsError());
        // Copies the pages in the write-ahead log into the main file and empties the log.
        // Otherwise the saves could still be in the log, leaving little in the main file to
        // damage.
        ASSERT_FALSE(stores->database().Execute("PRAGMA wal_checkpoint(TRUNCATE)").IsError());
    }
    std::string bytes = ReadFile(path);
    // The damage starts at byte 4096, so the file must be well beyond that for the case to mean
    // something; 200 saves provide the size.
    ASSERT_GT(bytes.size(), 8192u);
    // Scribble over the second page onwards: the schema page stays readable, the data does not.
    for (size_t i = 4096; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
    // The length and the first 4096 bytes stay as they were, so the header still looks right. Byte
    // 4096 becomes 0xA5 and byte 4097 becomes 0xBA, a pattern that makes no valid pages.
    WriteFile(path, bytes);
}

TEST(DatabaseTest, ABrokenFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path&);
    };
    // The cases get harder to notice: bytes that are no database, a foreign id, no id, the right
    // id with the wrong tables, and the right tables with damaged pages.
    const Case cases[] = {
        {"garbage", [](const std::filesystem::path& p) { WriteFile(p, std::string(5000, 'G') + "not a database"); }},
        {"foreign database", WriteForeignDatabase},
        {"foreign database without an application id", WriteForeignDatabaseWithoutId},
        {"our id with a missing column", WriteOtherFormat},
        {"damaged pages", WriteTruncatedDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        std::filesystem::path file = folder / "vornhald.db";
        c.make(file);
        // Taken before the stores see the file, so the comparison below also catches a change made
        // while it was being examined.
        std::string original = ReadFile(file);

        LogCapture log;
        auto stores = OpenStores(file);
        ASSERT_TRUE(stores);
        ASSERT_TRUE(stores->recovery().has_value());
        // The folder is searched independently of what recovery() reports, and the two must agree
        // on the new name.
        std::vector<std::filesystem::path> moved = MovedAside(folder.path());
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(stores->recovery()->movedTo, moved[0]);
        // The renamed file must be the same byte for byte, so whatever could still be rescued from
        // it is not lost.
        EXPECT_EQ(ReadFile(moved[0]), original);
        EXPECT_NE(stores->recovery()->message.find(moved[0].string()), std::string::npos);
        // One warning for the whole recovery, naming the new file, so that a player or maintainer
        // can find it.
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].level, LogLevel::Warning);
        EXPECT_NE(log.records[0].message.find(moved[0].string()), std::string::npos);

        // The fresh store works and is sound.
        EXPECT_FALSE(stores->saveStore().Exists("k1"));
        ASSERT_FALSE(stores->saveStore().Save(1, "Gear").IsError());
        EXPECT_EQ(stores->database().IntegrityCheck().Value(), "ok");
        EXPECT_EQ(stores->levelProgress().LastUnlockedLevelName(), "Level 1");
        // Opening once more shows that the fresh file is accepted as ours. If it were not, each
        // start would move the progress of the last one aside.
        stores.reset();
        stores = OpenStores(file);
        EXPECT_FALSE(stores->recovery().has_value());
        EXPECT_EQ(stores->saveStore().LoadInt("Gear").Value(), 1);
    }
}

// Takes write permission away from a file or folder for as long as it lives. Root ignores permission bits,
// so there the immutable flag does it; ok() is false where neither works.
class Unwritable {
public:
    // Clears the write bits first, then asks whether the path can still be written, as it can for
    // root, and only then turns to the immutable flag. Callers have to check ok(), since both ways
    // can fail.
    explicit Unwritable(std::filesystem::path path) : path_(std::move(path)) {
        struct stat st {};
        if (stat(path_.c_str(), &st) != 0)
            return;
        // The mask drops the file type bits and keeps the permission bits, the part that chmod can
        // put back later.
        mode_ = st.st_mode & 07777;
        // Clears write permission for owner, group and others: 0644 becomes 0444 and 0755 becomes
        // 0555.
        chmod(path_.c_str(), mode_ & ~0222);
        if (access(path_.c_str(), W_OK) == 0)
            SetImmutable(true);
    }
    // The flag has to come off first, because the mode of an immutable file cannot be changed.
    // With the old mode back, the scratch folder can be deleted.
    ~Unwritable() {
        if (immutable_)
            SetImmutable(false);
        chmod(path_.c_str(), mode_);
    }
    // A copy would restore the permissions when it is destroyed, while the first object is still
    // meant to hold the lock.
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;
    // Asks the system each time and not a remembered result, so it covers both ways of locking.
    bool ok() const { return access(path_.c_str(), W_OK) != 0; }

private:
    void SetImmutable(bool on) {
        // Opening for reading is enough to change the flags, and it works for a folder as well as
        // for a file.
        int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // Changes the one bit in the flags just read, so other attributes of the file are
            // kept.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                immutable_ = on;
        }
        close(fd);
    }
    std::filesystem::path path_;
    mode_t mode_ = 0644;
    bool immutable_ = false;
};

TEST(DatabaseTest, ASaveThatCannotBeWrittenIsReadAsItIsAndNothingIsLost) {
    struct Case {
        const char* what;
        bool folder;
    };
    // In the first case the folder would still allow a rename, so nothing but the decision that
    // the file is sound keeps it in place. In the second, SQLite cannot create its companion files
    // beside the database either.
    const Case cases[] = {{"read-only file in a writable folder", false}, {"read-only folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        std::filesystem::path file = folder / "vornhald.db";
        {
            // The stores are closed at the end of this scope, so the values are saved and the file
            // is at rest before its bytes are copied and it is locked.
            auto stores = OpenStores(file);
            ASSERT_TRUE(stores);
            ASSERT_FALSE(stores->saveStore().Save(7, "Gear").IsError());
            ASSERT_FALSE(stores->ledger().IncreaseFunds("coins", 50).IsError());
            ASSERT_FALSE(stores->levelProgress().MarkCompleted("Level 1").IsError());
        }
        std::string original = ReadFile(file);
        {
            // Lives until the end of the scope. It is declared before the stores, so they are
            // closed while the lock still holds, and the file can be written again for the last
            // check.
            Unwritable locked(c.folder ? folder.path() : file);
            // Skipping returns from the whole test, so the remaining case is not run either.
            if (!locked.ok())
                GTEST_SKIP() << "cannot take write permission away here";
            LogCapture log;
            auto stores = OpenStores(file);
            ASSERT_TRUE(stores);
            EXPECT_FALSE(stores->recovery().has_value()) << "a sound file is not broken";
            // savesOff() carries the text for the player, and the same wording has to reach the
            // log.
            ASSERT_TRUE(stores->savesOff().has_value());
            EXPECT_NE(stores->savesOff()->find("Saves are off"), std::string::npos);
            EXPECT_TRUE(DatabaseLogMentions(log, "Saves are off"));
            EXPECT_TRUE(MovedAside(folder.path()).empty());
            EXPECT_EQ(stores->saveStore().LoadInt("Gear").Value(), 7) << "progress is there to play with";
            EXPECT_EQ(stores->ledger().GetBalance("coins"), 50);
            EXPECT_TRUE(stores->levelProgress().IsCompleted("Level 1"));
            EXPECT_TRUE(stores->saveStore().Save(8, "Gear").IsError()) << "a write says it failed";
        }
        // The refused save of 8, and opening and closing the stores, must have left no trace in
        // the file.
        EXPECT_EQ(ReadFile(file), original);
        // Once the lock is gone, saving is on again, with no mark left by the earlier session, and
        // the value is still 7, not 8.
        auto stores = OpenStores(file);
        ASSERT_TRUE(stores);
        EXPECT_FALSE(stores->savesOff().has_value());
        EXPECT_EQ(stores->saveStore().LoadInt("Gear").Value(), 7);
    }
}

TEST(DatabaseTest, AFolderThatCannotBeWrittenWithoutASaveStartsAFreshSessionInMemory) {
    ScratchFolder folder;
    std::filesystem::path file = folder / "vornhald.db";
    // The folder is locked while it is still empty, so there is neither a save to read nor a way
    // to create one.
    Unwritable locked(folder.path());
    if (!locked.ok())
        GTEST_SKIP() << "cannot take write permission away here";
    LogCapture log;
    auto stores = OpenStores(file);
    ASSERT_TRUE(stores);
    ASSERT_TRUE(stores->savesOff().has_value());
    EXPECT_NE(stores->savesOff()->find("nothing will be kept"), std::string::npos);
    EXPECT_EQ(stores->levelProgress().LastUnlockedLevelName(), "Level 1");
    // Unlike with a locked existing save, writes succeed here and can be read back, because they
    // go to memory. savesOff() is what tells the player that they end with the session.
    EXPECT_FALSE(stores->saveStore().Save(3, "Gear").IsError()) << "the session itself plays normally";
    EXPECT_EQ(stores->saveStore().LoadInt("Gear").Value(), 3);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DatabaseTest, ASecondBreakageGetsItsOwnName) {
    ScratchFolder folder;
    std::filesystem::path file = folder / "vornhald.db";
    WriteFile(file, "first broken file, long enough to be read as a header....................................");
    // The returned stores are a temporary, closed at the end of this statement, before the files
    // are removed.
    ASSERT_TRUE(OpenStores(file));
    // Removes the fresh store that the first recovery made, with its log files, so the second
    // broken file takes the same path without an old log beside it.
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
    WriteFile(file, "second broken file, long enough to be read as a header...................................");
    LogCapture log;
    ASSERT_TRUE(OpenStores(file));
    // Both recoveries can happen within the same moment, so the new name has to avoid one that is
    // taken, or the first broken file would be overwritten.
    EXPECT_EQ(MovedAside(folder.path()).size(), 2u);
}

TEST(DatabaseTest, ASoundFileIsLeftAlone) {
    ScratchFolder folder;
    std::filesystem::path file = folder / "vornhald.db";
    // The first call creates the file. Capturing starts after it, so the empty log speaks for the
    // second opening alone.
    ASSERT_TRUE(OpenStores(file));
    LogCapture log;
    auto stores = OpenStores(file);
    ASSERT_TRUE(stores);
    EXPECT_FALSE(stores->recovery().has_value());
    EXPECT_TRUE(MovedAside(folder.path()).empty());
    EXPECT_TRUE(log.records.empty());
}

// What the commit observer saw of the file, read through a connection of its own.
struct CommitsSeen {
    // The observer is a static function without arguments, so the path it reads and the values it
    // collects have to be static too.
    static inline std::filesystem::path file;
    static inline std::vector<int64_t> values;
    static void Read() {
        sqlite3* db = nullptr;
        // Stays -1 when the file cannot be opened or has no row for the key, so a commit without
        // that row is still counted.
        int64_t value = -1;
        // A separate connection sees committed data only, so reading the new value here proves
        // that the commit was finished before the observer was called.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM save_values WHERE key = 'k'", -1, &st, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                value = sqlite3_column_int64(st, 0);
            // The statement is finalized before the connection is closed, since SQLite will not
            // close one that has open statements. Both calls accept null, and closing is needed
            // even after a failed open.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        values.push_back(value);
    }
};

TEST(DatabaseTest, TheCommitObserverRunsAfterEachCommitWithTheWriteOnDisk) {
    ScratchFolder folder;
    CommitsSeen::file = folder / "vornhald.db";
    CommitsSeen::values.clear();
    Database::SetCommitObserver(&CommitsSeen::Read);
    // Takes the observer away even when an ASSERT leaves the test early. Otherwise commits in
    // later tests would still call Read.
    struct Reset {
        ~Reset() { Database::SetCommitObserver(nullptr); }
    } reset;
    auto opened = Database::Open(CommitsSeen::file);
    ASSERT_FALSE(opened.IsError()) << opened.GetError().message;
    Database& db = *opened.Value();
    // Writes the same key each time, so the table holds one row and Read sees the latest committed
    // value.
    auto write = [&](int64_t v) {
        auto q = db.Prepare("INSERT OR REPLACE INTO save_values (key, type, value) VALUES ('k', 0, ?1)");
        ASSERT_FALSE(q.IsError());
        ASSERT_FALSE(q.Value().Bind(1, v).Run().IsError());
    };
    CommitsSeen::values.clear(); // the schema's own commits at open
    write(7);
    ASSERT_EQ(CommitsSeen::values, std::vector<int64_t>{7}) << "a single statement commits on its own";
    {
        // The two writes share one commit, so the observer runs once and finds 9; the 8 was
        // replaced before it could be seen from outside.
        Database::Transaction t(db);
        ASSERT_FALSE(t.Begin().IsError());
        write(8);
        write(9);
        EXPECT_EQ(CommitsSeen::values.size(), 1u) << "nothing is reported inside a transaction";
        ASSERT_FALSE(t.Commit().IsError());
    }
    EXPECT_EQ(CommitsSeen::values, (std::vector<int64_t>{7, 9}));
    {
        // The transaction ends without Commit, so its destructor rolls back. The observer is not
        // called, and the list stays at 7 and 9.
        Database::Transaction t(db);
        ASSERT_FALSE(t.Begin().IsError());
        write(10);
    } // rolled back: nothing was committed
    EXPECT_EQ(CommitsSeen::values, (std::vector<int64_t>{7, 9}));
}

} // namespace
} // namespace vh
