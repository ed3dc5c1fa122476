/*
 * Forwards a unit's animation calls to an animator as parameters and tells the caller how long an
 * ending lasts. Awake must run first: it records the model's rest pose, swaps the unit's clips
 * into the shared layout and hands this component to the unit. Each enabling then clears the
 * ending flags and restores that pose. Without an animator, every play call does nothing to the
 * model.
 */
#include "units/UnitAnimation.h"

#include "platform/Log.h"
#include "platform/render/AnimationClipLibrary.h"
#include "units/Unit.h"

namespace vh {

void UnitAnimation::Awake() {
    Animator* a = animator.Get();
    if (!a) {
        Log::Warning("Animator component is not assigned for UnitAnimation", this);
        return;
    }
    // Local values, so restoring them later keeps the model in place under a unit that has since
    // moved.
    defaultPos = a->transform().localPosition();
    defaultRot = a->transform().localRotation();
    // The shared layout's placeholders take this unit's clips.
    const AnimationClipLibrary& library = AnimationClipLibrary::Default();
    const std::pair<const char*, const AssetName*> overrides[] = {
        {"DummyIdle", &clipIdle},
        {"DummyHit", &clipHit},
        {"DummyAttack", &clipAttack},
        {"DummyMove", &clipMove},
        {"DummySpawn", &clipSpawn},
        {"DummyDestroyed", &clipDestroyed},
        {"DummyDestination", &clipDestination},
        {"DummyConstruct", &clipConstruct},
        {"DummyDeconstruct", &clipDeconstruct},
    };
    for (const auto& [placeholder, clip] : overrides)
        a->SetOverride(placeholder, library.Find(clip->name));
    if (Unit* unit = GetComponent<Unit>())
        unit->SetUnitAnimation(this);
}

void UnitAnimation::OnEnable() {
    Animator* a = animator.Get();
    if (!a)
        return;
    // PlayDestroyed and PlayDestination set these and nothing else here clears them, so a reused
    // unit would otherwise come back in its ending state.
    a->SetBool("Destroyed", false);
    a->SetBool("Destination", false);
    if (resetAnimatorPosition) {
        a->transform().SetLocalPosition(defaultPos);
        a->transform().SetLocalRotation(defaultRot);
    }
    a->Rebind();
}

float UnitAnimation::ClipLength(const AssetName& clip) const {
    auto found = AnimationClipLibrary::Default().Find(clip.name);
    // A clip that is named but not found in the library counts as 0 seconds, although its flag is
    // still set.
    return found ? found->length : 0.0f;
}

void UnitAnimation::PlayMove(float speed) {
    if (Animator* a = animator.Get())
        a->SetFloat("Speed", speed);
}

void UnitAnimation::PlaySpawn() {
    if (Animator* a = animator.Get(); a && Has(clipSpawn))
        a->SetTrigger("Spawn");
}

void UnitAnimation::PlayHit() {
    if (Animator* a = animator.Get(); a && Has(clipHit))
        a->SetTrigger("Hit");
}

void UnitAnimation::PlayConstruct() {
    if (Animator* a = animator.Get(); a && Has(clipConstruct))
        a->SetTrigger("Construct");
}

void UnitAnimation::PlayDeconstruct() {
    if (Animator* a = animator.Get(); a && Has(clipDeconstruct))
        a->SetTrigger("Deconstruct");
}

float UnitAnimation::PlayDestroyed() {
    Animator* a = animator.Get();
    if (!a || !Has(clipDestroyed))
        return 0.0f;
    a->SetBool("Destroyed", true);
    return ClipLength(clipDestroyed);
}

float UnitAnimation::PlayDestination() {
    Animator* a = animator.Get();
    if (!a || !Has(clipDestination))
        return 0.0f;
    a->SetBool("Destination", true);
    return ClipLength(clipDestination);
}

float UnitAnimation::PlayAttack() {
    if (Animator* a = animator.Get(); a && Has(clipAttack))
        a->SetTrigger("Attack");
    // A set field, not the clip length, and returned even with no animator or clip: 0.3 stays 0.3.
    return attackDelay;
}

} // namespace vh
