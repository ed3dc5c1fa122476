/*
 * Building an overlay stores its text, scale and optional colour, then shifts the position by up
 * to 0.75 on each axis and raises the event before the constructor returns. Without a current
 * world the shift is zero.
 */
#include "ui/TextOverlay.h"

#include "platform/World.h"

namespace vh {

TextOverlay::TextOverlay(Vector3 p, std::string m, float s) : msg(std::move(m)), scale(s) {
    Announce(p);
}

TextOverlay::TextOverlay(Vector3 p, std::string m, Color col, float s)
    : msg(std::move(m)), scale(s), color(col), useColor(true) {
    Announce(p);
}

void TextOverlay::Announce(Vector3 p) {
    // The scatter draws from the world's generator, so replays stay exact.
    Random* random = World::Current() ? &World::Current()->random : nullptr;
    auto scatter = [&] { return random ? random->Range(-0.75f, 0.75f) : 0.0f; };
    // Separate statements fix the order of the draws as x, y, z; C++ leaves the order of call
    // arguments open.
    float dx = scatter();
    float dy = scatter();
    float dz = scatter();
    pos = p + Vector3(dx, dy, dz);
    onTextOverlayE.Raise(*this);
}

} // namespace vh
