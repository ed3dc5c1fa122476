/*
 * Enabling restarts the fade, fixed steps lower the tint's alpha, and frames scroll the texture,
 * which goes on after the fade has ended.
 */
#include "shots/LaserFade.h"

#include "platform/World.h"
#include "platform/render/LineRenderer.h"

namespace vh {

namespace {
constexpr Color kTint{0.5f, 0.5f, 0.5f, 0.5f};
} // namespace

void LaserFade::OnEnable() {
    fade_ = 0.0f;
    if (auto* line = GetComponent<LineRenderer>())
        line->material().SetColor("_TintColor", kTint);
}

void LaserFade::FixedUpdate() {
    if (fade_ >= 1.0f)
        return;
    // At a fixed step of 0.02 s this adds 0.08, so the thirteenth step reaches the cap of 1 and
    // alpha falls from 0.5 to 0.
    fade_ = std::min(1.0f, fade_ + 4.0f * world().time.fixedDeltaTime);
    if (auto* line = GetComponent<LineRenderer>())
        line->material().SetColor("_TintColor", Color(kTint.r, kTint.g, kTint.b, (1.0f - fade_) * 0.5f));
}

void LaserFade::Update() {
    if (auto* line = GetComponent<LineRenderer>()) {
        Material& m = line->material();
        m.SetMainTextureOffset(m.mainTextureOffset() + uvAnimationRate * world().time.deltaTime);
    }
}

} // namespace vh
