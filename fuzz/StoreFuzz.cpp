// Feeds arbitrary bytes to the save-store loader as the database file, then reads every store the game reads
// at start. A broken file must be refused or set aside with a message, never crash, hang or leak.
#include "platform/Log.h"
#include "platform/store/Stores.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path& Folder() {
    static std::filesystem::path folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vh::Log::SetConsoleEnabled(false);
    // Every write is synced to disk; a memory-backed folder keeps that from setting the pace.
    std::error_code ec;
    std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    Folder() = base / ("vh-store-fuzz-" + std::to_string(getpid()));
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every input starts from an empty folder: a file set aside by the last input must not be seen.
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    std::filesystem::create_directories(Folder());
    std::filesystem::path file = Folder() / vh::Stores::kFileName;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    auto opened = vh::Stores::Open(file);
    if (opened.IsError())
        return 0;
    vh::Stores& stores = *opened.Value();
    (void)stores.saveStore().LoadInt("_IsFirstStart");
    (void)stores.saveStore().LoadBool("_SoundOn");
    (void)stores.saveStore().LoadDateTime("_GiftTime");
    (void)stores.ledger().GetBalance("coins");
    (void)stores.preferences().GetInt("Kelvo_UnlockedPerkCount");
    (void)stores.preferences().GetString("name");
    vh::LevelProgressStore& levels = stores.levelProgress();
    (void)levels.LastUnlockedLevelName();
    for (const vh::LevelInfo& level : levels.levels()) {
        (void)levels.IsLocked(level.name);
        (void)levels.IsCompleted(level.name);
    }
    // A write after reading shows the file is usable, or fails with an error.
    (void)stores.saveStore().Save(1, "_IsFirstStart");
    (void)stores.ledger().IncreaseFunds("coins", 5);
    return 0;
}
