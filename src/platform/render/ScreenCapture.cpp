/*
 * Finds or creates the world's capture system and saves its current picture as a PNG, returning an
 * error when the captured image is empty.
 */
#include "platform/render/ScreenCapture.h"

namespace vh {

ScreenCapture& ScreenCapture::Of(World& world) {
    if (auto* existing = world.GetSystem<ScreenCapture>())
        return *existing;
    return world.AddSystem<ScreenCapture>();
}

ErrorOr<void> ScreenCapture::SaveToFile(const std::string& path) const {
    RgbImage image = Capture();
    if (image.empty())
        return MakeError("cannot save a screenshot to '" + path + "': nothing is drawn (no display)");
    return WritePng(image, path);
}

} // namespace vh
