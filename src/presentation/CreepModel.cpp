/*
 * Builds a creep's visible objects once in Start, then animates them in LateUpdate from the state
 * of the UnitCreep on the same object. The look chosen while building decides the model-kit parts,
 * the gait and the ring colour, and stays fixed afterwards. Hits and death are noticed by
 * comparing the creep with values remembered from the previous frame, so each frame must end by
 * storing them. The palette is polled in the same way, and the ring is recoloured only when it
 * changes.
 */
#include "presentation/CreepModel.h"

#include "core/MeaningColours.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/LevelFx.h"
#include "units/UnitCreep.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {

// The first match wins, so the order ranks the traits: a creep with a shield of 50 and armour type
// 2 is Shielded, and a flying one is Flying whatever else it has. Boss is never derived here; it
// has to be set through the component's look field.
_CreepLook LookOf(const UnitCreep& c) {
    if (c.flying)
        return _CreepLook::Flying;
    if (c.defaultShield > 0.0f)
        return _CreepLook::Shielded;
    if (c.armorType > 0)
        return _CreepLook::Armoured;
    return _CreepLook::Ground;
}

// Creeps read a little larger than their colliders, so a wave reads at a glance from the build camera.
constexpr float kCreepSize = 1.2f;

// One material, made on the first call and shared by every blob shadow, so changing it for one
// creep would change them all.
std::shared_ptr<Material> ShadowMaterial() {
    static auto m = [] {
        auto mat = std::make_shared<Material>("Blob Shadow", Color{0.05f, 0.06f, 0.08f, 0.35f});
        mat->SetFloat("_Rim", 0.0f);
        return mat;
    }();
    return m;
}

} // namespace

void CreepModel::Start() {
    // Must come before Build, which reads the creep to derive its look. Without a creep the model
    // is still built, as Ground unless a look is set, but LateUpdate leaves it still.
    creep_ = GetComponent<UnitCreep>();
    Build();
}

void CreepModel::Build() {
    if (body_)
        return;
    World& w = world();
    UnitCreep* c = creep_.Get();
    shownLook_ = look != _CreepLook::Auto ? look : (c ? LookOf(*c) : _CreepLook::Ground);
    const ModelKit::CreepParts& p = ModelKit::Creep(shownLook_);

    SceneObject* body = w.CreateObject("Body", &transform());
    // The eyes and the shield hang below the body and inherit this scale. The shadow and the ring
    // hang on the creep itself, so that they stay on the ground while the body hops, and must
    // multiply the scale in themselves.
    body->transform().SetLocalScale(Vector3::one() * (scale * kCreepSize));
    body_ = &body->transform();
    auto* br = body->AddComponent<MeshRenderer>();
    br->SetMesh(p.body);
    // Each creep has its own material: its hit flash must not light up the whole wave.
    auto mat = std::make_shared<Material>("Creep", tint);
    mat->SetFloat("_Rim", 0.4f);
    br->SetMaterial(mat);
    bodyRenderer_ = br;

    if (p.glow) {
        auto* gr = w.CreateObject("Eyes", body_.Get())->AddComponent<MeshRenderer>();
        gr->SetMesh(p.glow);
        auto glow = std::make_shared<Material>("Creep Eyes", p.glowColor);
        glow->SetColor("_EmissionColor", p.glowColor);
        glow->SetFloat("_Rim", 0.0f);
        gr->SetSharedMaterial(glow);
    }

    SceneObject* shield = w.CreateObject("Shield", body_.Get());
    shield->transform().SetLocalPosition({0, p.radius * 0.75f, 0});
    // With a radius of 0.5 and scale 1 the body's factor of 1.2 brings this to 0.6, the same value
    // the shadow computes for itself.
    shield->transform().SetLocalScale(Vector3::one() * p.radius);
    auto* sr = shield->AddComponent<MeshRenderer>();
    sr->SetMesh(ModelKit::Bubble());
    auto bubble = std::make_shared<Material>("Shield", Color{0.45f, 0.7f, 1.0f, 0.3f});
    bubble->SetColor("_EmissionColor", Color{0.1f, 0.25f, 0.5f, 1});
    bubble->SetFloat("_Rim", 1.2f);
    sr->SetMaterial(bubble);
    shieldRenderer_ = sr;
    shield_ = &shield->transform();
    shield->SetActive(false);

    if (p.hover > 0.0f) {
        SceneObject* shadow = w.CreateObject("Blob Shadow", &transform());
        shadow->transform().SetLocalPosition({0, 0.04f, 0});
        shadow->transform().SetLocalScale(Vector3::one() * (p.radius * scale * kCreepSize));
        auto* shr = shadow->AddComponent<MeshRenderer>();
        shr->SetMesh(ModelKit::Disc());
        shr->SetSharedMaterial(ShadowMaterial());
        shadow_ = &shadow->transform();
    }
    // In the colour-vision palettes each kind of creep stands on a ring of its palette colour: the bodies
    // keep their own shading, and the ring's flat colour is the one the palette was chosen for.
    SceneObject* ring = w.CreateObject("Type Ring", &transform());
    ring->transform().SetLocalPosition({0, 0.08f, 0});
    ring->transform().SetLocalScale(Vector3::one() * (p.radius * scale * kCreepSize * 2.2f));
    // The disc primitive is an opaque rim round a faint fill: a ring that reads on any ground.
    auto* rr = ring->AddComponent<MeshRenderer>();
    rr->SetPrimitive(PrimitiveType::Disc);
    rr->material().SetFloat("_Rim", 0.0f);
    typeRing_ = rr;
    // Needs both typeRing_ and shownLook_ set, so it comes after the ring is made.
    ShowPalette();
    // Spreads the creeps' gaits so a wave does not hop in unison: instance 100 gives 3 * 0.37 =
    // 1.11 radians.
    phase_ = static_cast<float>(GetInstanceID() % 97) * 0.37f;
}

void CreepModel::ShowPalette() {
    const ColourPalette palette = MeaningColours::Current(world());
    // Recorded before the early returns, so that a missing or hidden ring does not make LateUpdate
    // call this again every frame.
    paletteShown_ = static_cast<int>(palette);
    MeshRenderer* ring = typeRing_.Get();
    if (!ring)
        return;
    const bool shown = MeaningColours::ReplacesCreepTints(palette);
    ring->sceneObject().SetActive(shown);
    if (!shown)
        return;
    ColourRole role = ColourRole::CreepGround;
    switch (shownLook_) {
    case _CreepLook::Flying:
        role = ColourRole::CreepFlying;
        break;
    case _CreepLook::Armoured:
        role = ColourRole::CreepArmoured;
        break;
    case _CreepLook::Shielded:
        role = ColourRole::CreepShielded;
        break;
    case _CreepLook::Boss:
        role = ColourRole::CreepBoss;
        break;
    // Build has already resolved Auto to a concrete look, so this case only keeps the ground role
    // set above.
    case _CreepLook::Auto:
    case _CreepLook::Ground:
        break;
    }
    Color colour = MeaningColours::Of(palette, role);
    ring->material().SetColor("_Color", colour);
    ring->material().SetColor("_EmissionColor", colour * 0.35f);
}

bool CreepModel::ShieldShown() const {
    const Transform* s = shield_.Get();
    return s && s->sceneObject().activeSelf();
}

void CreepModel::LateUpdate() {
    UnitCreep* c = creep_.Get();
    Transform* body = body_.Get();
    if (!c || !body)
        return;
    if (paletteShown_ != static_cast<int>(MeaningColours::Current(world())))
        ShowPalette();
    const float dt = world().time.deltaTime;
    const float now = static_cast<float>(world().time.timeD);
    const ModelKit::CreepParts& p = ModelKit::Creep(shownLook_);

    // Walkers hop in step with their speed; flyers drift up and down.
    float speed = c->GetMoveSpeed();
    if (p.hover > 0.0f) {
        body->SetLocalPosition({0, p.hover + 0.12f * std::sin(now * 3.0f + phase_), 0});
        body->SetLocalRotation(Quaternion::Euler(0, 0, 6.0f * std::sin(now * 2.0f + phase_)));
    } else {
        // At speed 2 the step advances 7 radians a second. The height uses the sine's absolute
        // value and the roll its sign, so the body leans one way on one hop and the other way on
        // the next.
        float step = now * (4.0f + 1.5f * speed) + phase_;
        float hop = shownLook_ == _CreepLook::Armoured ? 0.03f : 0.1f;
        body->SetLocalPosition({0, hop * std::fabs(std::sin(step)), 0});
        body->SetLocalRotation(
            Quaternion::Euler(0, 0, (shownLook_ == _CreepLook::Boss ? 4.0f : 8.0f) * std::sin(step)));
    }

    // A destroyed creep loses its bubble even if some shield is left.
    const bool shielded = c->shield > 0.0f && !c->IsDestroyed();
    if (Transform* s = shield_.Get()) {
        if (s->sceneObject().activeSelf() != shielded)
            s->sceneObject().SetActive(shielded);
        if (shielded) {
            // The floor keeps the division valid when the full shield is zero. Alpha then runs
            // from 0.15 to 0.4, with half a shield giving 0.275.
            float full = std::max(c->GetFullShield(), 1e-3f);
            float a = 0.15f + 0.25f * std::clamp(c->shield / full, 0.0f, 1.0f);
            shieldRenderer_->material().SetColor(Color{0.45f, 0.7f, 1.0f, a});
        }
    }

    // lastHP_ starts at -1, so the first frame only records the HP. The small tolerance ignores
    // rounding noise, and healing never flashes.
    if (lastHP_ >= 0.0f && c->HP < lastHP_ - 1e-4f)
        flash_ = 1.0f;
    lastHP_ = c->HP;
    // A full flash fades in about a twelfth of a second of game time.
    flash_ = std::max(0.0f, flash_ - dt * 12.0f);
    bodyRenderer_->material().SetColor("_EmissionColor", Color{flash_ * 0.55f, flash_ * 0.5f, flash_ * 0.45f, 1});

    // True only on the frame the creep turns destroyed, so the explosion plays once.
    if (c->IsDestroyed() && !wasDestroyed_)
        LevelFx::Of(world()).Explosion(body->position() + Vector3{0, 0.4f * scale, 0}, Color{1, 0.5f, 0.2f},
                                       shownLook_ == _CreepLook::Boss ? 2.5f : 1.0f);
    wasDestroyed_ = c->IsDestroyed();
}

} // namespace vh
