// The level's effects in one place: particle bursts (sparks, dust, smoke, embers, death bursts) and short
// point-light flashes, shared by every unit so hundreds of hits stay a handful of systems. Units' models call
// it; it also turns hub events into effects: hits on units and towers under construction. Effects draw from
// their own generators, never the world's, so they cannot change how a level plays.
#pragma once

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Vector3.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

#include <array>

namespace vh {

enum class _FxBurst { Sparks = 0, Dust = 1, Smoke = 2, Embers = 3, Flash = 4 };

class LevelFx : public Component {
public:
    static constexpr int kFlashLights = 8;

    // The world's effects, created on first use.
    static LevelFx& Of(World& world);

    void Burst(_FxBurst kind, Vector3 at, Color color, int count);
    // A point light at `at` that fades out over `duration` game seconds; the oldest flash gives way.
    void Flash(Vector3 at, Color color, float range, float duration);
    // The standard mixes.
    void MuzzleFlash(Vector3 at, Color color);
    void Explosion(Vector3 at, Color color, float size);
    void BuildDust(Vector3 at);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    int ActiveFlashCount() const;
    const ParticleSystem* System(_FxBurst kind) const { return systems_[static_cast<size_t>(kind)].Get(); }

private:
    struct FlashSlot {
        Ref<Light> light;
        float intensity = 0.0f;
        float age = 0.0f;
        float duration = 0.0f;
    };
    std::array<Ref<ParticleSystem>, 5> systems_;
    std::array<FlashSlot, kFlashLights> flashes_;
    int nextFlash_ = 0;
    EventToken damagedToken_, constructedToken_, constructingToken_;
};

} // namespace vh
