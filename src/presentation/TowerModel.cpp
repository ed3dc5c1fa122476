/*
 * Builds a tower's visible parts as child objects and keeps them in step with the UnitTower on the
 * same object. Start builds the hierarchy once: base and head under a scaled root, barrel and glow
 * under the head, and the scaffold beside the root. LateUpdate then swaps meshes when the level
 * changes, scales the model during construction, aims it, plays effects when a cooldown begins,
 * and adds the family's motion to the rest positions kept by ApplyTier. Without a UnitTower the
 * model is still built at tier 1, but it isn't animated.
 */
#include "presentation/TowerModel.h"

#include "platform/Mathf.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/LevelFx.h"
#include "units/UnitTower.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {

// Turrets and unlisted types become cannons. Looks such as Frost or Laser never come from the
// type, so they have to be set through `look`.
_TowerLook LookOf(const UnitTower& t) {
    switch (t.type) {
    case _TowerType::AOE:
        return _TowerLook::Quake;
    case _TowerType::Support:
        return _TowerLook::Beacon;
    case _TowerType::Resource:
        return _TowerLook::Mint;
    case _TowerType::Mine:
        return _TowerLook::Mine;
    case _TowerType::Block:
        return _TowerLook::Barricade;
    case _TowerType::Turret:
        break;
    }
    return _TowerLook::Cannon;
}

// The looks whose head follows the target; the others stand still or spin on their own.
bool TurnsToTarget(_TowerLook look) {
    switch (look) {
    case _TowerLook::Cannon:
    case _TowerLook::GunJet:
    case _TowerLook::Laser:
    case _TowerLook::Bomb:
    case _TowerLook::Beam:
        return true;
    default:
        return false;
    }
}

std::shared_ptr<Material> PlainMaterial() {
    // One material is shared by the plain parts of every tower, so changing it would change them
    // all.
    static auto m = [] {
        auto mat = std::make_shared<Material>("Tower", Color::white());
        mat->SetFloat("_Rim", 0.45f);
        return mat;
    }();
    return m;
}

// Makes a new material on each call because the colour differs by look and tier. ApplyTier calls
// it only when the tier changes, not every frame.
std::shared_ptr<Material> GlowMaterial(Color c) {
    auto mat = std::make_shared<Material>("Tower Glow", Color{c.r * 0.4f, c.g * 0.4f, c.b * 0.4f, 1});
    mat->SetColor("_EmissionColor", Color{c.r * 1.1f, c.g * 1.1f, c.b * 1.1f, 1});
    mat->SetFloat("_Rim", 0.0f);
    return mat;
}

MeshRenderer* AddPart(World& world, const char* name, Transform* parent, std::shared_ptr<Material> mat) {
    SceneObject* o = world.CreateObject(name, parent);
    auto* mr = o->AddComponent<MeshRenderer>();
    mr->SetSharedMaterial(std::move(mat));
    return mr;
}

} // namespace

void TowerModel::Start() {
    tower_ = GetComponent<UnitTower>();
    Build();
}

void TowerModel::Build() {
    if (root_)
        return;
    World& w = world();
    SceneObject* root = w.CreateObject("Model", &transform());
    root_ = &root->transform();
    base_ = AddPart(w, "Base", root_.Get(), PlainMaterial());
    headRenderer_ = AddPart(w, "Head", root_.Get(), PlainMaterial());
    head_ = &headRenderer_->transform();
    barrelRenderer_ = AddPart(w, "Barrel", head_.Get(), PlainMaterial());
    barrel_ = &barrelRenderer_->transform();
    glowRenderer_ = AddPart(w, "Glow", head_.Get(), PlainMaterial());
    glow_ = &glowRenderer_->transform();
    // The scaffold hangs from the tower object rather than the root, so it keeps its full height
    // while the model rises inside it.
    MeshRenderer* scaffold = AddPart(w, "Scaffold", &transform(), PlainMaterial());
    scaffold->SetMesh(ModelKit::Scaffold());
    scaffold_ = &scaffold->transform();
    scaffold->sceneObject().SetActive(false);
    UnitTower* t = tower_.Get();
    shownLook_ = look != _TowerLook::Auto ? look : (t ? LookOf(*t) : _TowerLook::Cannon);
    // shownLook_ has to be settled first: ApplyTier picks its meshes by it and returns early while
    // the tier is unchanged, so a later change of `look` has no effect.
    ApplyTier(t ? t->GetLevel() : 1);
    // Derives a phase from the position so that neighbouring towers don't move in step. At x = 4,
    // z = 3 the sum is 9.5, which wraps at two pi to about 3.22.
    phase_ = std::fmod(std::fabs(transform().position().x * 1.7f + transform().position().z * 0.9f), 6.2831853f);
}

// Cheap enough to call every frame, since an unchanged tier returns at once. Levels above 4 keep
// the tier 4 model.
void TowerModel::ApplyTier(int tier) {
    tier = std::clamp(tier, 1, ModelKit::kTiers);
    if (tier == tier_)
        return;
    tier_ = tier;
    const ModelKit::TowerParts& p = ModelKit::Tower(shownLook_, tier);
    base_->SetMesh(p.base);
    headRenderer_->SetMesh(p.head);
    head_->SetLocalPosition(p.headPivot);
    headRest_ = p.headPivot;
    barrelRenderer_->SetMesh(p.barrel);
    barrelRenderer_->sceneObject().SetActive(p.barrel != nullptr);
    barrel_->SetLocalPosition(p.barrelPivot);
    barrelRest_ = p.barrelPivot;
    glowRenderer_->SetMesh(p.glow);
    glowRenderer_->SetSharedMaterial(GlowMaterial(p.glowColor));
    glowRenderer_->sceneObject().SetActive(p.glow != nullptr);
    // The glow is a child of the head, so the head object must stay active even when it has no
    // mesh of its own.
    headRenderer_->sceneObject().SetActive(p.head != nullptr || p.glow != nullptr);
}

bool TowerModel::ScaffoldShown() const {
    const Transform* s = scaffold_.Get();
    return s && s->sceneObject().activeSelf();
}

void TowerModel::Aim(float dt) {
    UnitTower* t = tower_.Get();
    Transform* head = head_.Get();
    if (!t || !head)
        return;
    Unit* target = t->target.Get();
    // A turret object's rotation is copied as it is and takes precedence over turning towards the
    // target.
    if (Transform* turret = t->turretObject.Get()) {
        head->SetRotation(turret->rotation());
    } else if (target && TurnsToTarget(shownLook_)) {
        Vector3 d = target->transform().position() - head->position();
        d.y = 0.0f;
        // A target straight above or below leaves no horizontal direction to face, so the head
        // keeps its rotation.
        if (d.sqrMagnitude() > 1e-4f) {
            Quaternion want = Quaternion::LookRotation(d);
            head->SetRotation(Quaternion::Slerp(head->rotation(), want, std::min(1.0f, dt * 10.0f)));
        }
    }
    if (Transform* barrel = barrel_.Get(); barrel && target) {
        Vector3 d = target->transform().position() + Vector3{0, 0.4f, 0} - barrel->position();
        float flat = std::sqrt(d.x * d.x + d.z * d.z);
        // Positive pitch points down. A target 3 below and 4 away gives about 36.9 degrees, which
        // is clamped to 35.
        float pitch = std::clamp(-std::atan2(d.y, std::max(flat, 0.01f)) * Mathf::Rad2Deg, -10.0f, 35.0f);
        barrel->SetLocalRotation(
            Quaternion::Slerp(barrel->localRotation(), Quaternion::Euler(pitch, 0, 0), std::min(1.0f, dt * 8.0f)));
    }
}

void TowerModel::LateUpdate() {
    UnitTower* t = tower_.Get();
    if (!t || !root_)
        return;
    const float dt = world().time.deltaTime;
    const float now = static_cast<float>(world().time.timeD);
    ApplyTier(t->GetLevel());

    const bool constructing = t->IsInConstruction();
    if (Transform* s = scaffold_.Get(); s && s->sceneObject().activeSelf() != constructing)
        s->sceneObject().SetActive(constructing);
    // The model rises out of its scaffold as construction goes on.
    float rise = constructing ? 0.25f + 0.75f * std::clamp(t->GetBuildProgress(), 0.0f, 1.0f) : 1.0f;
    // Sized in world units whatever the tower object's own scale.
    Vector3 parent = transform().lossyScale();
    // Cancels the parent's scale: a parent of 2 gives 0.5. A scale near zero yields 1 instead of a
    // division by zero.
    auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 1.0f; };
    root_->SetLocalScale(Vector3{scale * inv(parent.x), scale * rise * inv(parent.y), scale * inv(parent.z)});
    if (Transform* s = scaffold_.Get(); s && constructing)
        s->SetLocalScale(Vector3{scale * inv(parent.x), scale * inv(parent.y), scale * inv(parent.z)});
    // True only in the first frame after construction ends, so the dust bursts once.
    if (wasConstructing_ && !constructing)
        LevelFx::Of(world()).BuildDust(transform().position());
    wasConstructing_ = constructing;

    Aim(dt);
    const ModelKit::TowerParts& p = ModelKit::Tower(shownLook_, tier_);
    const bool cooling = t->turretOnCooldown;
    // A shot is read from the start of a cooldown, so a cooldown lasting many frames still gives
    // one flash.
    if (cooling && !wasCooling_ && !constructing) {
        recoil_ = 1.0f;
        Transform* from = barrel_ && barrelRenderer_->sceneObject().activeSelf() ? barrel_.Get() : head_.Get();
        Vector3 muzzle = from->TransformPoint(p.muzzle);
        if (shownLook_ == _TowerLook::Quake || shownLook_ == _TowerLook::Sunray) {
            LevelFx::Of(world()).Burst(_FxBurst::Dust, transform().position() + Vector3{0, 0.3f, 0},
                                       Color{0.75f, 0.7f, 0.6f, 0.8f}, 22);
            LevelFx::Of(world()).Flash(muzzle, p.glowColor, 5.0f, 0.25f);
        } else {
            LevelFx::Of(world()).MuzzleFlash(muzzle, p.glowColor);
        }
    }
    wasCooling_ = cooling;
    // Recoil fades from 1 to 0 in about a sixth of a second.
    recoil_ = std::max(0.0f, recoil_ - dt * 6.0f);

    // Family motions: the barrel kicks back, the quake ring thumps and spins, the beacon's rings turn and its
    // orb floats, the mint's stack pumps.
    Transform* head = head_.Get();
    // Offsets are added to the stored rest positions, not the current ones, so they can't build
    // up. This runs after Aim, so the spinning looks override whatever rotation Aim gave the head.
    switch (shownLook_) {
    case _TowerLook::Cannon:
    case _TowerLook::Bomb:
        barrel_->SetLocalPosition(barrelRest_ + Vector3{0, 0, -0.18f * recoil_});
        break;
    case _TowerLook::GunJet:
        barrel_->SetLocalPosition(barrelRest_ + Vector3{0, 0, -0.06f * recoil_});
        break;
    case _TowerLook::Frost:
        head->SetLocalPosition(headRest_ + Vector3{0, 0.06f * std::sin(now * 2.5f + phase_), 0});
        // The factor 57 roughly turns the phase from radians into degrees.
        head->SetLocalRotation(Quaternion::Euler(0, now * 45.0f + phase_ * 57.0f, 0));
        break;
    case _TowerLook::Sunray:
        head->SetLocalRotation(Quaternion::Euler(0, now * 20.0f + phase_ * 57.0f, 0));
        break;
    case _TowerLook::Quake:
        // Squaring makes the ring drop fast at first: at half recoil it is lifted 0.0625, a
        // quarter of the full 0.25.
        head->SetLocalPosition(headRest_ + Vector3{0, 0.25f * recoil_ * recoil_, 0});
        head->SetLocalRotation(Quaternion::Euler(0, now * 40.0f + phase_ * 57.0f, 0));
        break;
    case _TowerLook::Beacon:
        head->SetLocalPosition(headRest_ + Vector3{0, 0.08f * std::sin(now * 2.0f + phase_), 0});
        head->SetLocalRotation(Quaternion::Euler(0, now * 60.0f, 0));
        break;
    case _TowerLook::Mint:
        head->SetLocalPosition(headRest_ - Vector3{0, 0.08f * std::fabs(std::sin(now * 2.5f + phase_)), 0});
        break;
    case _TowerLook::Mine:
        // The glow pulses between 0.75 and 1.25 of its size.
        glow_->SetLocalScale(Vector3::one() * (1.0f + 0.25f * std::sin(now * 6.0f + phase_)));
        break;
    default:
        break;
    }
}

} // namespace vh
