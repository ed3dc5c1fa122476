// Draws one frame of a world with OpenGL 3.3: lit primitives, lines, trails and particles, the screen blur,
// then the UI draw list on top. Everything goes into an offscreen target first, so a hidden window draws the
// same pixels and a screenshot reads exactly what was shown.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/render/GlyphSource.h"
#include "platform/render/RenderView.h"
#include "platform/render/RgbImage.h"
#include "platform/render/UiDrawList.h"

#include <memory>

namespace vh {

class World;

struct FrameStats {
    int meshInstances = 0;
    int lineSegments = 0;
    int particles = 0;
    int uiCommands = 0;
    int drawCalls = 0;
    // Time spent building the frame's data (instances, ribbons, particles, UI) before any draw is issued.
    double buildMilliseconds = 0.0;
    // Building plus submitting to the driver, before the GL queue is flushed. With a software rasteriser the
    // driver shades vertices on this thread, so this includes that work.
    double cpuMilliseconds = 0.0;
};

class GlRenderer {
public:
    // Needs a current OpenGL 3.3 core context; the error says what failed (shader, framebuffer).
    static ErrorOr<std::unique_ptr<GlRenderer>> Create();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // The player's quality: samples per pixel (0 off) and the sun's shadows. A software rasteriser keeps
    // multisampling off unless VORNHALD_RENDER_QUALITY=high; the change shows from the next frame.
    void SetQuality(int msaa, bool shadows);
    // Samples per pixel of the scene target in use (0 without multisampling).
    int samples() const;
    bool shadowsOn() const;

    // Text is drawn only with a glyph source; the caller keeps it alive.
    void SetGlyphSource(GlyphSource* source);

    // Draws the frame into the offscreen target of the given pixel size.
    void Render(World& world, const RenderView& view, const UiDrawList* ui, int width, int height);
    // Copies the last frame to the window's back buffer.
    void Present(int drawableWidth, int drawableHeight);
    // Blocks until the GPU has finished every frame handed to it (benchmarks time whole frames with it).
    void WaitForGpu();
    // The last frame as an RGB image (top row first).
    RgbImage Capture() const;

    const FrameStats& stats() const { return stats_; }

    struct Impl;

private:
    GlRenderer();
    std::unique_ptr<Impl> impl_;
    FrameStats stats_;
};

} // namespace vh
