/*
 * Runs the particle life cycle: Update passes game time to Simulate, which ages and moves the live
 * particles, removes expired ones and then emits new ones through EmitOne. Playing and emitting
 * are separate states, so a one-shot can stop emitting while its last particles fade. Particles
 * are stored in world space and do not follow the emitter once born.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/Mathf.h"
#include "platform/Quaternion.h"
#include "platform/Transform.h"
#include "platform/World.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {
constexpr float kGravity = -9.81f;
constexpr float kDegToRad = 0.017453292519943295f;
} // namespace

Color ParticleSystem::Particle::color(const ParticleSystem& system) const {
    if (!system.colorOverLifetime)
        return startColor;
    // A lifetime of zero counts as fully aged, which avoids the division and picks the end colour.
    float t = lifetime > 0.0f ? age / lifetime : 1.0f;
    return startColor * Color::Lerp(system.colorOverLifetimeStart, system.colorOverLifetimeEnd, t);
}

void ParticleSystem::Awake() {
    if (playOnAwake)
        Play();
}

void ParticleSystem::Play() {
    // Only a stopped system restarts its clock; calling this while playing keeps the time and the
    // emission carry.
    if (!playing_) {
        time_ = 0.0f;
        emitCarry_ = 0.0f;
    }
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::Stop(StopBehavior behavior) {
    playing_ = false;
    emitting_ = false;
    if (behavior == StopBehavior::StopEmittingAndClear)
        Clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        EmitOne();
}

void ParticleSystem::EmitOne() {
    // At the limit the particle is dropped before any random number is drawn.
    if (static_cast<int>(particles_.size()) >= maxParticles)
        return;
    Random& random = ownRandom_ ? *ownRandom_ : world().random;
    // A direction inside the cone: tilt from the axis by up to the cone angle, then spin around the axis.
    float tilt = random.Range(0.0f, std::clamp(shapeAngle, 0.0f, 180.0f)) * kDegToRad;
    float spin = random.Range(0.0f, 360.0f) * kDegToRad;
    Vector3 local{std::sin(tilt) * std::cos(spin), std::sin(tilt) * std::sin(spin), std::cos(tilt)};
    // The square root spreads points evenly over the disc's area: a draw of 0.25 lands at half the
    // radius, which encloses a quarter of the area.
    float r = shapeRadius * std::sqrt(random.Value());
    Vector3 offset{r * std::cos(spin), r * std::sin(spin), 0.0f};
    Quaternion rot = transform().rotation();

    Particle p;
    p.position = transform().position() + rot * offset;
    p.velocity = rot * local * startSpeed;
    p.size = startSize;
    p.rotation = startRotation;
    p.startColor = startColor;
    p.lifetime = std::max(startLifetime, 1e-4f);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f)
        return;
    // Age and move the live particles first, so new ones start at the emitter this frame.
    const Vector3 gravity{0.0f, kGravity * gravityModifier, 0.0f};
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = p.velocity + gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    // A stopped system gets this far, so its remaining particles still move and expire.
    if (!playing_)
        return;
    time_ += dt;
    if (emitting_) {
        // Fractions of a particle carry over between steps: 10 per second with dt 0.25 gives 2.5,
        // so 2 are emitted and 0.5 stays, then the next step emits 3.
        emitCarry_ += std::max(emissionRate, 0.0f) * dt;
        int due = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(due);
        Emit(due);
    }
    if (time_ >= duration) {
        if (loop) {
            time_ = duration > 0.0f ? std::fmod(time_, duration) : 0.0f;
        } else {
            // A one-shot stops emitting at the end of its duration and stops playing once its last particle is gone.
            emitting_ = false;
            time_ = duration;
        }
    }
    if (!loop && !emitting_ && particles_.empty())
        playing_ = false;
}

void ParticleSystem::Update() {
    Simulate(world().time.deltaTime);
}

} // namespace vh
