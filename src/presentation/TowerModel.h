// A tower's look: the model of its family and tier, built from the model kit under the tower's object. The
// head turns to the tower's target (or follows an authored turret), the barrel pitches to it and recoils on
// each shot with a muzzle flash; scaffolding stands while the tower is under construction; a new tier swaps
// the meshes. It only reads the tower, so the game plays the same with or without it.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/ModelKit.h"

namespace vh {

class Material;
class UnitTower;

template <typename T> class TypeBuilder;

class TowerModel : public Component {
public:
    _TowerLook look = _TowerLook::Auto;
    // Scales the whole model (content may size a family up or down).
    float scale = 1.0f;

    static void Describe(TypeBuilder<TowerModel>& t);

    void Start() override;
    void LateUpdate() override;

    // The look after Auto was resolved, and the tier currently shown.
    _TowerLook ShownLook() const { return shownLook_; }
    int ShownTier() const { return tier_; }
    Transform* Head() const { return head_.Get(); }
    Transform* Barrel() const { return barrel_.Get(); }
    bool ScaffoldShown() const;

private:
    void Build();
    void ApplyTier(int tier);
    void Aim(float dt);

    Ref<UnitTower> tower_;
    Ref<Transform> root_, head_, barrel_, glow_, scaffold_;
    Ref<MeshRenderer> base_, headRenderer_, barrelRenderer_, glowRenderer_;
    _TowerLook shownLook_ = _TowerLook::Cannon;
    int tier_ = 0;
    bool wasCooling_ = false;
    bool wasConstructing_ = false;
    float recoil_ = 0.0f;
    float phase_ = 0.0f;
    Vector3 barrelRest_;
    Vector3 headRest_;
};

} // namespace vh
