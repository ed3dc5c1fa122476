// An RGB picture in memory (rows from the top), as captured from the screen, and its PNG file.
#pragma once

#include "platform/Color.h"
#include "platform/ErrorOr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vh {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height * 3, top row first

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top-left; out-of-range reads black.
    Color GetPixel(int x, int y) const;
};

// Writes the image as a PNG file; the error names the file.
ErrorOr<void> WritePng(const RgbImage& image, const std::string& path);
// Reads a PNG back (tests compare what was written).
ErrorOr<RgbImage> ReadPng(const std::string& path);

} // namespace vh
