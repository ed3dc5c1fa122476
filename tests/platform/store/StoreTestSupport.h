// A scratch folder per test and a helper to open the stores in it.
#pragma once

#include "platform/store/Stores.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace vh::test {

// Gives each test a directory of its own, removed with the object, and opens stores on a file
// inside it. The stores must be closed before the folder goes, so declare the folder first.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vh-store-XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so pattern itself holds the real path
        // afterwards.
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        path_ = pattern;
    }
    ~ScratchFolder() {
        // The error_code overload reports failure without throwing, as a destructor must not
        // throw.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same directory a second time.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A failed open is recorded as a test failure and gives null.
inline std::unique_ptr<Stores> OpenStores(const std::filesystem::path& file) {
    auto stores = Stores::Open(file);
    EXPECT_FALSE(stores.IsError()) << (stores.IsError() ? stores.GetError().message : "");
    return stores.IsError() ? nullptr : stores.ReleaseValue();
}

} // namespace vh::test
