// Share to file: the PNG and a .txt with the caption and message, created exclusively so nothing is
// overwritten.
#include "platform/services/ShareSheet.h"

#include "platform/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace vh {

namespace {

// Keeps the size arithmetic within int: the largest row is 16384 × 3 = 49152 bytes, and the
// largest picture is 805306368 bytes.
constexpr int kMaxSide = 16384;

// Output callback for the PNG writer: `context` is the vector passed to stbi_write_png_to_func,
// and each block is added at its end.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Writes a new file; fails instead of replacing one that exists.
ErrorOr<void> WriteNewFile(const std::filesystem::path& path, const void* data, size_t size) {
    // O_EXCL together with O_CREAT makes open fail when the name exists, so check and creation are
    // one step.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return MakeError(path.string() + ": " + std::strerror(errno));
    const auto* bytes = static_cast<const char*>(data);
    size_t written = 0;
    // write may take fewer bytes than asked: if 4096 of 10000 are taken, the next turn starts at
    // byte 4096 with 5904 left.
    while (written < size) {
        ssize_t n = write(fd, bytes + written, size - written);
        // A signal interrupted the call before anything was written, so the same part is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first because close may change errno and hide the real cause.
            int error = errno;
            close(fd);
            return MakeError(path.string() + ": " + std::strerror(error));
        }
        written += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts as well.
    if (close(fd) != 0)
        return MakeError(path.string() + ": " + std::strerror(errno));
    return {};
}

// Local time as eight date digits, a dash and six time digits: 15 characters, well within the
// buffer. Names therefore repeat within one second, which ShareImage handles by numbering them.
std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

ErrorOr<std::filesystem::path> PicturesDirectory() {
    // An empty or relative value is passed over and HOME is tried instead.
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / "Pictures";
    return MakeError("pictures folder: neither XDG_PICTURES_DIR nor HOME is set");
}

ErrorOr<std::filesystem::path> FileShareSheet::ShareImage(const ShareRequest& request) {
    if (request.width <= 0 || request.height <= 0 || request.width > kMaxSide || request.height > kMaxSide)
        return MakeError("share: the picture must be 1 to " + std::to_string(kMaxSide) + " pixels on a side");
    // The buffer must match exactly, since the encoder reads by width and height alone: a 4 × 2
    // picture needs 24 bytes. The casts widen the factors before they are multiplied.
    if (request.rgb.size() != static_cast<size_t>(request.width) * static_cast<size_t>(request.height) * 3)
        return MakeError("share: the picture holds " + std::to_string(request.rgb.size()) + " bytes, not width × " +
                         "height × 3");
    std::filesystem::path folder = folder_;
    if (folder.empty())
        folder = VH_TRY(PicturesDirectory());
    std::error_code ec;
    // A folder that already exists is not an error here, and the error_code form reports failure
    // without throwing.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return MakeError("share: cannot create " + folder.string() + ": " + ec.message());

    std::vector<uint8_t> png;
    // Encodes in memory before any file is created, so a failure here leaves nothing on disk. The
    // last argument is the row length in bytes, with no padding between rows.
    if (!stbi_write_png_to_func(AppendBytes, &png, request.width, request.height, 3, request.rgb.data(),
                                request.width * 3))
        return MakeError("share: the picture could not be encoded");
    std::string text = request.caption + "\n" + request.message + "\n";

    std::string base = "vornhald-" + TimeStamp();
    // The first try has no number, the next ends in -2 and the last in -999.
    for (int n = 1; n < 1000; ++n) {
        std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        std::filesystem::path picture = folder / (name + ".png");
        // A name is skipped if either file exists, so a picture and its text share one name. If a
        // file appears after this check, the exclusive open fails and that error is returned.
        if (std::filesystem::exists(picture, ec) || std::filesystem::exists(folder / (name + ".txt"), ec))
            continue;
        VH_TRY(WriteNewFile(picture, png.data(), png.size()));
        VH_TRY(WriteNewFile(folder / (name + ".txt"), text.data(), text.size()));
        Log::Info("shared picture saved as " + picture.string());
        return picture;
    }
    return MakeError("share: no free file name in " + folder.string());
}

} // namespace vh
