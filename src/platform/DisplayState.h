// What the player asked of the screen: window size and mode, quality, text size and colour palette. The
// settings write it; the window, the renderer and the UI read it every frame, so a change shows at once.
#pragma once

#include "platform/PlayerSettings.h"
#include "platform/World.h"

namespace vh {

struct DisplayRequest {
    bool fullscreen = false;
    int windowWidth = 1280;
    int windowHeight = 720;
    // Samples per pixel; 0 switches multisampling off.
    int msaa = 4;
    bool shadows = true;
    // 1 is the authored size; texts grow towards this as far as their boxes allow.
    float textScale = 1.0f;
    ColourPalette palette = ColourPalette::Standard;

    static DisplayRequest From(const PlayerSettings& settings);
    bool operator==(const DisplayRequest&) const = default;
};

class DisplayState final : public WorldSystem {
public:
    static DisplayState& Of(World& world);
    // The request of a world without one: what a fresh settings file asks.
    static const DisplayRequest& RequestOf(const World* world);

    const DisplayRequest& request() const { return request_; }
    void Request(const DisplayRequest& request);
    // Grows with every change, so a reader applies only what moved since it last looked.
    int revision() const { return revision_; }

private:
    DisplayRequest request_;
    int revision_ = 0;
};

} // namespace vh
