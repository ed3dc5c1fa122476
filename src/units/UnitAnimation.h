// Optional animation of a unit's model: turns the unit's animation calls into animator parameters and
// reports the clip lengths the unit waits for. Clips are named; the run's clip library holds them.
#pragma once

#include "platform/Component.h"
#include "platform/Quaternion.h"
#include "platform/Ref.h"
#include "platform/assets/ContentRegistry.h"
#include "platform/render/Animator.h"

#include <memory>

namespace vh {

class UnitAnimation : public Component {
public:
    Ref<Animator> animator;
    bool resetAnimatorPosition = true;
    AssetName clipIdle;
    AssetName clipHit;
    AssetName clipDestroyed;
    AssetName clipAttack;
    float attackDelay = 0.0f;
    AssetName clipMove;
    AssetName clipSpawn;
    AssetName clipDestination;
    AssetName clipConstruct;
    AssetName clipDeconstruct;
    Vector3 defaultPos;
    Quaternion defaultRot;

    void Awake() override;
    void OnEnable() override;

    void PlayMove(float speed);
    void PlaySpawn();
    void PlayHit();
    void PlayConstruct();
    void PlayDeconstruct();
    float PlayDestroyed();
    float PlayDestination();
    float PlayAttack();

private:
    static bool Has(const AssetName& clip) { return !clip.empty(); }
    float ClipLength(const AssetName& clip) const;
};

} // namespace vh
