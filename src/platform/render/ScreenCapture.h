// Taking a picture of what the screen shows (the share feature, tests). The windowed game hands in a
// capture function; headless there is nothing to capture and saving reports it.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/World.h"
#include "platform/render/RgbImage.h"

#include <functional>
#include <string>

namespace vh {

class ScreenCapture final : public WorldSystem {
public:
    static ScreenCapture& Of(World& world);

    void SetSource(std::function<RgbImage()> source) { source_ = std::move(source); }
    bool available() const { return static_cast<bool>(source_); }
    // The last drawn frame; empty when nothing draws.
    RgbImage Capture() const { return source_ ? source_() : RgbImage{}; }
    ErrorOr<void> SaveToFile(const std::string& path) const;

private:
    std::function<RgbImage()> source_;
};

} // namespace vh
