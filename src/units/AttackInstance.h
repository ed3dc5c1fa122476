// One attack, resolved once when it is launched: every roll is made then, and the record carries the
// outcome until the shot lands and the target applies it.
#pragma once

#include "platform/Ref.h"
#include "platform/Vector3.h"
#include "units/Dot.h"
#include "units/Slow.h"
#include "units/Stun.h"

namespace vh {

class FPSWeapon;
class Random;
class Unit;

class AttackInstance {
public:
    AttackInstance() = default;
    AttackInstance(Unit* sUnit, Unit* tUnit);

    bool processed = false;
    // The record outlives the frame it was made in (shots fly), so it holds its units weakly.
    Ref<FPSWeapon> srcWeapon;
    Ref<Unit> srcUnit;
    Ref<Unit> tgtUnit;
    Vector3 impactPoint;
    bool missed = false;
    bool critical = false;
    bool destroy = false;
    bool stunned = false;
    bool slowed = false;
    bool dotted = false;
    bool instantKill = false;
    bool breakShield = false;
    bool pierceShield = false;
    float damage = 0.0f;
    float damageHP = 0.0f;
    float damageShield = 0.0f;
    Stun stun;
    Slow slow;
    Dot dot;

    void Process();

private:
    void ProcessUnitAttack();
    // From the instant kill on, the same for units and weapons (they share the getters' names).
    template <typename Attacker> void Resolve(const Attacker& S, Unit& T, Random& random);
};

} // namespace vh
