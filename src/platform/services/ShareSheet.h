// Sharing a screenshot. The local provider saves the picture (PNG) and its text beside it in the player's
// pictures folder under a name it makes itself, so nothing the caller passes can choose the path.
#pragma once

#include "platform/ErrorOr.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vh {

struct ShareRequest {
    std::string caption;
    std::string message;
    std::string packageFilter;
    int width = 0;
    int height = 0;
    // Rows from the top, 3 bytes (RGB) per pixel.
    std::vector<uint8_t> rgb;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Where the shared picture went.
    virtual ErrorOr<std::filesystem::path> ShareImage(const ShareRequest& request) = 0;
};

// $XDG_PICTURES_DIR when absolute, else ~/Pictures.
ErrorOr<std::filesystem::path> PicturesDirectory();

class FileShareSheet : public ShareSheet {
public:
    // An empty folder means PicturesDirectory() at the time of sharing.
    explicit FileShareSheet(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}
    ErrorOr<std::filesystem::path> ShareImage(const ShareRequest& request) override;

private:
    std::filesystem::path folder_;
};

} // namespace vh
