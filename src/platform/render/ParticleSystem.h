// Particles emitted from the object, moving in a straight line (with optional gravity) in world space and
// drawn as camera-facing discs. Simulated every frame in game time with the world's random generator, so a
// seeded run gives the same particles.
#pragma once

#include "platform/Color.h"
#include "platform/Random.h"
#include "platform/Vector3.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <vector>

namespace vh {

class ParticleSystem : public Renderer {
public:
    Kind kind() const override { return Kind::Particles; }

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float size = 1.0f;
        float rotation = 0.0f; // degrees
        Color startColor = Color::white();
        float lifetime = 1.0f;
        float age = 0.0f;
        Color color(const ParticleSystem& system) const;
    };

    // Main settings.
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    float startRotation = 0.0f; // degrees
    Color startColor = Color::white();
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    // Emission: particles per second while emitting.
    float emissionRate = 10.0f;
    // Shape: a cone around the object's forward axis (0 = straight ahead, 180 = every direction), from a disc
    // of this radius.
    float shapeAngle = 25.0f;
    float shapeRadius = 0.0f;
    // Colour over lifetime: multiplies the start colour, from `colorOverLifetimeStart` at birth to
    // `colorOverLifetimeEnd` at death.
    bool colorOverLifetime = false;
    Color colorOverLifetimeStart = Color::white();
    Color colorOverLifetimeEnd = Color::white();

    enum class StopBehavior { StopEmitting, StopEmittingAndClear };

    void Play();
    // Live particles run out their lifetime unless cleared.
    void Stop(StopBehavior behavior = StopBehavior::StopEmitting);
    void Clear() { particles_.clear(); }
    // Emits n particles at once, playing or not (a burst).
    void Emit(int count);
    // Draws from a generator of its own instead of the world's: effects that only decorate must not shift
    // the sequence the game's rules draw from.
    void UseOwnRandom(uint64_t seed) { ownRandom_ = std::make_unique<Random>(seed); }
    // Advances the system by dt game seconds (what Update does every frame).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Game seconds since Play, wrapping at `duration` while looping.
    float time() const { return time_; }

    void Awake() override;
    void Update() override;

private:
    void EmitOne();

    std::vector<Particle> particles_;
    std::unique_ptr<Random> ownRandom_;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
};

} // namespace vh
