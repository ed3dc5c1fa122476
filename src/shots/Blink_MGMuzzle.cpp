/*
 * Enabling the flash switches its renderer on and starts an endless routine that toggles it and
 * moves it.
 */
#include "shots/Blink_MGMuzzle.h"

#include "platform/World.h"
#include "platform/render/Renderer.h"

namespace vh {

void Blink_MGMuzzle::OnEnable() {
    if (auto* r = GetComponent<Renderer>())
        r->SetEnabled(true);
    StartRoutine(BlinkRoutine());
}

Routine Blink_MGMuzzle::BlinkRoutine() {
    while (true) {
        co_await WaitSeconds(0.05f);
        if (auto* r = GetComponent<Renderer>())
            r->SetEnabled(!r->enabled());
        Random& random = world().random;
        float j1 = random.Range(-posOffset, posOffset);
        float j2 = random.Range(-posOffset, posOffset);
        float j3 = random.Range(-posOffset, posOffset);
        // Set from fixed values, not added to the last position, so the jitter cannot drift; by
        // default z stays within 0.475 to 0.525.
        transform().SetLocalPosition({j1, j2, 0.5f + j3});
    }
}

} // namespace vh
