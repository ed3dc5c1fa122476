// Optional animation of a unit's model: turns the unit's animation calls into animator parameters and
// reports the clip lengths the unit waits for.
#pragma once

#include "platform/Component.h"
#include "platform/Quaternion.h"
#include "platform/Ref.h"

#include <string>

namespace vh {

class Animator;
// A clip by name; the animator resolves it.
using AnimationClipRef = std::string;

class UnitAnimation : public Component {
public:
    Ref<Animator> animator;
    bool resetAnimatorPosition = true;
    AnimationClipRef clipIdle;
    AnimationClipRef clipHit;
    AnimationClipRef clipDestroyed;
    AnimationClipRef clipAttack;
    float attackDelay = 0.0f;
    AnimationClipRef clipMove;
    AnimationClipRef clipSpawn;
    AnimationClipRef clipDestination;
    AnimationClipRef clipConstruct;
    AnimationClipRef clipDeconstruct;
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
};

} // namespace vh
