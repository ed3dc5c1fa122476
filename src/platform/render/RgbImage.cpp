/*
 * Converts between packed 8-bit RGB pixels, colours and PNG files. The stb libraries do the
 * coding: their macros must be defined before the includes, and the static ones keep the functions
 * private to this translation unit. WritePng and ReadPng share the layout GetPixel indexes, three
 * bytes per pixel without row padding.
 */
#include "platform/render/RgbImage.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace vh {

Color RgbImage::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return Color::black();
    // Widened before multiplying, so a large image can't overflow int. Pixel (2, 1) of a 4-wide
    // image starts at byte (1 * 4 + 2) * 3 = 18.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f, 1.0f};
}

ErrorOr<void> WritePng(const RgbImage& image, const std::string& path) {
    // A buffer that doesn't match the dimensions is refused too, since stb would read past its
    // end.
    if (image.empty() || image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
        return MakeError("cannot write '" + path + "': the image is empty");
    if (!stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3))
        return MakeError("cannot write '" + path + "': the file could not be created");
    return {};
}

ErrorOr<RgbImage> ReadPng(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // Asking for 3 channels makes stb convert grey or alpha files to RGB.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (!data)
        return MakeError("cannot read '" + path + "': " + stbi_failure_reason());
    RgbImage image;
    image.width = w;
    image.height = h;
    image.rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
    return image;
}

} // namespace vh
