/*
 * Keeps one particle system per burst kind and a fixed ring of point lights for a world, and
 * reuses them for every effect. Of finds or creates the component, and Awake builds the systems
 * and lights with nothing showing. Effects start either from direct calls or from the hub events
 * subscribed to in OnEnable, and all end in Burst or Flash. Update then fades the lights, while
 * the particles run on their own.
 */
#include "presentation/LevelFx.h"

#include "core/Kelvo.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

namespace vh {

namespace {

// Finds the world's effects without walking the scene every time.
class LevelFxLink final : public WorldSystem {
public:
    Ref<LevelFx> fx;
};

struct BurstStyle {
    const char* name;
    float lifetime, speed, size, gravity, angle;
    Color endTint;
};

// Awake pairs these rows with systems_ by index and Burst picks a system by the value of _FxBurst,
// so the rows must keep the enum's order and number. A negative gravity makes dust and smoke drift
// upwards.
constexpr BurstStyle kStyles[] = {
    {"Sparks", 0.35f, 7.0f, 0.12f, 1.2f, 180.0f, {1, 0.6f, 0.2f, 0}},
    {"Dust", 0.9f, 2.2f, 0.55f, -0.05f, 80.0f, {1, 1, 1, 0}},
    {"Smoke", 1.1f, 1.6f, 0.7f, -0.15f, 180.0f, {0.4f, 0.4f, 0.4f, 0}},
    {"Embers", 0.6f, 4.5f, 0.22f, 0.6f, 180.0f, {1, 0.3f, 0.05f, 0}},
    {"Flash", 0.09f, 0.5f, 0.9f, 0.0f, 180.0f, {1, 1, 1, 0}},
};

} // namespace

LevelFx& LevelFx::Of(World& world) {
    LevelFxLink* link = world.GetSystem<LevelFxLink>();
    if (!link)
        link = &world.AddSystem<LevelFxLink>();
    if (LevelFx* fx = link->fx.Get())
        return *fx;
    // Awake runs inside AddComponent, before the link is set, so it must not call Of: that would
    // find no effects and create another set.
    LevelFx* fx = world.CreateObject("Level Effects")->AddComponent<LevelFx>();
    link->fx = fx;
    return *fx;
}

void LevelFx::Awake() {
    uint64_t seed = 0x5EEDF00Du;
    for (size_t i = 0; i < systems_.size(); ++i) {
        const BurstStyle& s = kStyles[i];
        SceneObject* o = world().CreateObject(s.name, &transform());
        auto* ps = o->AddComponent<ParticleSystem>();
        // Consecutive seeds give each system its own sequence, the same on every run.
        ps->UseOwnRandom(seed + i);
        // Stopped and cleared, then left with no looping and no emission rate, so particles appear
        // only when Burst asks for them.
        ps->Stop(ParticleSystem::StopBehavior::StopEmittingAndClear);
        ps->loop = false;
        ps->emissionRate = 0.0f;
        ps->startLifetime = s.lifetime;
        ps->startSpeed = s.speed;
        ps->startSize = s.size;
        ps->gravityModifier = s.gravity;
        ps->shapeAngle = s.angle;
        ps->shapeRadius = 0.15f;
        ps->maxParticles = 4000;
        ps->colorOverLifetime = true;
        ps->colorOverLifetimeEnd = s.endTint;
        o->transform().SetRotation(Quaternion::Euler(-90, 0, 0));
        systems_[i] = ps;
    }
    for (int i = 0; i < kFlashLights; ++i) {
        SceneObject* o = world().CreateObject("Flash Light", &transform());
        auto* l = o->AddComponent<Light>();
        l->type = LightType::Point;
        // Zero intensity marks a slot as idle; Update and ActiveFlashCount both rely on it.
        l->intensity = 0.0f;
        flashes_[static_cast<size_t>(i)].light = l;
    }
}

void LevelFx::OnEnable() {
    // The handlers capture this, so OnDisable must drop all three tokens before the component
    // goes.
    damagedToken_ = Kelvo::onUnitDamagedE.Subscribe([this](Unit* u) {
        if (u && u->sceneObject().activeInHierarchy())
            Burst(_FxBurst::Sparks, u->transform().position() + Vector3{0, 0.6f, 0}, Color{1, 0.9f, 0.5f}, 6);
    });
    constructingToken_ = Kelvo::onTowerConstructingE.Subscribe([this](UnitTower* t) {
        if (t && !t->IsSampleTower())
            BuildDust(t->transform().position());
    });
    constructedToken_ = Kelvo::onTowerConstructedE.Subscribe([this](UnitTower* t) {
        if (t && !t->IsSampleTower()) {
            BuildDust(t->transform().position());
            Burst(_FxBurst::Sparks, t->transform().position() + Vector3{0, 1.0f, 0}, Color{1, 0.95f, 0.6f}, 14);
        }
    });
}

void LevelFx::OnDisable() {
    damagedToken_.Reset();
    constructingToken_.Reset();
    constructedToken_.Reset();
}

void LevelFx::Burst(_FxBurst kind, Vector3 at, Color color, int count) {
    ParticleSystem* ps = systems_[static_cast<size_t>(kind)].Get();
    // A count of zero is normal: a tiny explosion halves its single ember to no smoke at all.
    if (!ps || count <= 0)
        return;
    ps->transform().SetPosition(at);
    ps->startColor = color;
    ps->Emit(count);
}

// Slots are taken in turn whether or not they are still lit, so a ninth flash in quick succession
// takes over the first one's light.
void LevelFx::Flash(Vector3 at, Color color, float range, float duration) {
    FlashSlot& slot = flashes_[static_cast<size_t>(nextFlash_)];
    nextFlash_ = (nextFlash_ + 1) % kFlashLights;
    Light* l = slot.light.Get();
    if (!l)
        return;
    l->transform().SetPosition(at);
    l->color = color;
    l->range = range;
    slot.intensity = 2.5f;
    slot.age = 0.0f;
    // Update divides by the duration, so it must be above zero.
    slot.duration = duration > 0.0f ? duration : 0.1f;
    l->intensity = slot.intensity;
}

void LevelFx::MuzzleFlash(Vector3 at, Color color) {
    Burst(_FxBurst::Flash, at, Color{1, 0.95f, 0.7f, 0.9f}, 2);
    Burst(_FxBurst::Sparks, at, color, 5);
    Flash(at, color, 4.0f, 0.12f);
}

void LevelFx::Explosion(Vector3 at, Color color, float size) {
    // Size 2.5 gives 45 embers, 22 puffs of smoke and a light range of 12.5.
    int n = static_cast<int>(18 * size);
    Burst(_FxBurst::Embers, at, color, n);
    Burst(_FxBurst::Smoke, at, Color{0.5f, 0.45f, 0.42f, 0.7f}, n / 2);
    Burst(_FxBurst::Flash, at, Color{1, 0.85f, 0.5f, 0.8f}, 2);
    Flash(at + Vector3{0, 0.5f, 0}, color, 5.0f * size, 0.3f);
}

void LevelFx::BuildDust(Vector3 at) {
    Burst(_FxBurst::Dust, at + Vector3{0, 0.2f, 0}, Color{0.78f, 0.70f, 0.56f, 0.8f}, 16);
}

void LevelFx::Update() {
    float dt = world().time.deltaTime;
    for (FlashSlot& slot : flashes_) {
        Light* l = slot.light.Get();
        if (!l || l->intensity <= 0.0f)
            continue;
        slot.age += dt;
        // The remaining share is squared, so the light drops quickly at first and then trails off:
        // halfway through, 2.5 has fallen to 0.625. Once the time is up it is set to exactly zero,
        // which frees the slot from further work.
        float left = 1.0f - slot.age / slot.duration;
        l->intensity = left > 0.0f ? slot.intensity * left * left : 0.0f;
    }
}

int LevelFx::ActiveFlashCount() const {
    int n = 0;
    for (const FlashSlot& slot : flashes_) {
        if (const Light* l = slot.light.Get(); l && l->intensity > 0.0f)
            ++n;
    }
    return n;
}

} // namespace vh
