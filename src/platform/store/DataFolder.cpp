// Resolution order of the data folder; XDG says relative values of XDG_DATA_HOME are to be ignored.
#include "platform/store/DataFolder.h"

#include <cstdlib>
#include <system_error>

namespace vh {

namespace {

std::filesystem::path& Override() {
    static std::filesystem::path path;
    return path;
}

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

void SetDataDirOverride(std::filesystem::path path) {
    Override() = std::move(path);
}

ErrorOr<std::filesystem::path> ResolveDataDirectory() {
    if (!Override().empty())
        return Override();
    if (const char* dir = NonEmptyEnv("VORNHALD_DATA_DIR"))
        return std::filesystem::path(dir);
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "vornhald";
    if (const char* home = NonEmptyEnv("HOME"))
        return std::filesystem::path(home) / ".local" / "share" / "vornhald";
    return MakeError("data folder: neither VORNHALD_DATA_DIR, XDG_DATA_HOME nor HOME is set; use --data-dir");
}

ErrorOr<std::filesystem::path> DataDirectory() {
    std::filesystem::path dir = VH_TRY(ResolveDataDirectory());
    std::error_code ec;
    if (std::filesystem::create_directories(dir, ec)) {
        // Saves are the player's own business; keep other users out of a folder we made.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                     ec);
        ec.clear();
    }
    if (ec)
        return MakeError("data folder " + dir.string() + ": cannot create it: " + ec.message());
    if (!std::filesystem::is_directory(dir, ec))
        return MakeError("data folder " + dir.string() + ": exists but is not a folder");
    return dir;
}

} // namespace vh
