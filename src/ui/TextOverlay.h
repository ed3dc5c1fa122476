// A request for a floating text over the scene (damage and healing numbers). Creating one scatters its
// position a little and announces it; the floating-text display shows it.
#pragma once

#include "platform/Color.h"
#include "platform/Event.h"
#include "platform/Vector3.h"

#include <string>

namespace vh {

class TextOverlay {
public:
    Vector3 pos;
    std::string msg;
    float scale = 1.0f;
    Color color;
    bool useColor = false;

    static inline Event<const TextOverlay&> onTextOverlayE;

    TextOverlay(Vector3 p, std::string m, float s = 1.0f);
    TextOverlay(Vector3 p, std::string m, Color col, float s = 1.0f);

private:
    void Announce(Vector3 p);
};

} // namespace vh
