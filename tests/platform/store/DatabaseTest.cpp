// Opening the database: a broken or foreign file is kept under a new name and a fresh store starts.
#include "StoreTestSupport.h"
#include "platform/Log.h"

#include <fstream>
#include <sqlite3.h>

namespace vh {
namespace {

using test::OpenStores;
using test::ScratchFolder;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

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
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA application_id=12345; CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Keeps the first 200 bytes of a sound file of ours (the header survives, the pages do not).
void WriteTruncatedDatabase(const std::filesystem::path& path) {
    {
        auto stores = OpenStores(path);
        ASSERT_TRUE(stores);
        for (int i = 0; i < 200; ++i)
            ASSERT_FALSE(stores->saveStore().Save(i, "k" + std::to_string(i)).IsError());
        ASSERT_FALSE(stores->database().Execute("PRAGMA wal_checkpoint(TRUNCATE)").IsError());
    }
    std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 8192u);
    // Scribble over the second page onwards: the schema page stays readable, the data does not.
    for (size_t i = 4096; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
    WriteFile(path, bytes);
}

TEST(DatabaseTest, ABrokenFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"garbage", [](const std::filesystem::path& p) { WriteFile(p, std::string(5000, 'G') + "not a database"); }},
        {"foreign database", WriteForeignDatabase},
        {"damaged pages", WriteTruncatedDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        std::filesystem::path file = folder / "vornhald.db";
        c.make(file);
        std::string original = ReadFile(file);

        LogCapture log;
        auto stores = OpenStores(file);
        ASSERT_TRUE(stores);
        ASSERT_TRUE(stores->recovery().has_value());
        std::vector<std::filesystem::path> moved = MovedAside(folder.path());
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(stores->recovery()->movedTo, moved[0]);
        EXPECT_EQ(ReadFile(moved[0]), original);
        EXPECT_NE(stores->recovery()->message.find(moved[0].string()), std::string::npos);
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].level, LogLevel::Warning);
        EXPECT_NE(log.records[0].message.find(moved[0].string()), std::string::npos);

        // The fresh store works and is sound.
        EXPECT_FALSE(stores->saveStore().Exists("k1"));
        ASSERT_FALSE(stores->saveStore().Save(1, "Gear").IsError());
        EXPECT_EQ(stores->database().IntegrityCheck().Value(), "ok");
        EXPECT_EQ(stores->levelProgress().LastUnlockedLevelName(), "Level 1");
        stores.reset();
        stores = OpenStores(file);
        EXPECT_FALSE(stores->recovery().has_value());
        EXPECT_EQ(stores->saveStore().LoadInt("Gear").Value(), 1);
    }
}

TEST(DatabaseTest, ASecondBreakageGetsItsOwnName) {
    ScratchFolder folder;
    std::filesystem::path file = folder / "vornhald.db";
    WriteFile(file, "first broken file, long enough to be read as a header....................................");
    ASSERT_TRUE(OpenStores(file));
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
    WriteFile(file, "second broken file, long enough to be read as a header...................................");
    LogCapture log;
    ASSERT_TRUE(OpenStores(file));
    EXPECT_EQ(MovedAside(folder.path()).size(), 2u);
}

TEST(DatabaseTest, ASoundFileIsLeftAlone) {
    ScratchFolder folder;
    std::filesystem::path file = folder / "vornhald.db";
    ASSERT_TRUE(OpenStores(file));
    LogCapture log;
    auto stores = OpenStores(file);
    ASSERT_TRUE(stores);
    EXPECT_FALSE(stores->recovery().has_value());
    EXPECT_TRUE(MovedAside(folder.path()).empty());
    EXPECT_TRUE(log.records.empty());
}

} // namespace
} // namespace vh
