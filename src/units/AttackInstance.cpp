// Resolving an attack: every roll is made here, in a fixed order, whether or not its outcome can matter,
// so a seeded level replays exactly.
#include "units/AttackInstance.h"

#include "fps/FPSWeapon.h"
#include "platform/Log.h"
#include "platform/Mathf.h"
#include "platform/World.h"
#include "units/DamageTable.h"
#include "units/Unit.h"

namespace vh {

AttackInstance::AttackInstance(Unit* sUnit, Unit* tUnit) : srcUnit(sUnit), tgtUnit(tUnit) {}

void AttackInstance::Process() {
    if (processed)
        return;
    // Set before any work, so a second call keeps the first outcome and draws no further random
    // numbers.
    processed = true;
    if (srcUnit) {
        ProcessUnitAttack();
        return;
    }
    if (FPSWeapon* weapon = srcWeapon.Get()) {
        // A weapon never misses and warns about nothing: resolution starts at the instant kill.
        if (Unit* target = tgtUnit.Get())
            Resolve(*weapon, *target, weapon->world().random);
    }
}

void AttackInstance::ProcessUnitAttack() {
    Unit& S = *srcUnit;
    Unit* targetPtr = tgtUnit.Get();
    if (!targetPtr)
        return;
    Unit& T = *targetPtr;
    Random& random = S.world().random;

    if (S.GetHit() <= 0.0f)
        Log::Warning("Attacking unit (" + S.unitName + ") has default hitChance of 0%, is this intended?", &S);

    // Hit 0.9 against dodge 0.2 leaves 0.7, so a roll of 0.75 misses.
    float hitChance = Mathf::Clamp(S.GetHit() - T.GetDodge(), 0.0f, 1.0f);
    if (random.Value() > hitChance) {
        missed = true;
        return;
    }
    Resolve(S, T, random);
}

template <typename Attacker> void AttackInstance::Resolve(const Attacker& S, Unit& T, Random& random) {
    if (S.GetInstantKill().IsApplicable(T.HP, T.GetFullHP(), random)) {
        // The shield is bypassed: damageShield stays 0 and the whole of the remaining HP is the
        // damage.
        damage = damageHP = T.HP;
        instantKill = true;
        destroy = true;
        return;
    }

    // The roll is shared among the shoot points: 30 with two points makes 15 for this record.
    damage = random.Range(S.GetDamageMin(), S.GetDamageMax()) / static_cast<float>(S.GetShootPointCount());

    // A chance of -1 can't be met, yet the roll below is still drawn, so immunity does not shift
    // the later rolls.
    float critChance = T.immuneToCrit ? -1.0f : S.GetCritChance();
    if (random.Value() < critChance) {
        critical = true;
        damage *= S.GetCritMultiplier();
    }

    damage *= DamageTable::GetModifier(T.armorType, S.damageType);

    // The shield absorbs first: 30 against a shield of 10 splits into 10 and 20, while 8 stays
    // entirely in the shield.
    if (damage >= T.shield) {
        damageShield = T.shield;
        damageHP = damage - T.shield;
    } else {
        damageShield = damage;
        damageHP = 0.0f;
    }

    // The roll stands first so that it is drawn even when no shield was hit; swapping the operands
    // would change the random sequence.
    if (random.Value() < S.GetShieldPierce() && damageShield > 0.0f) {
        damageHP += damageShield;
        damageShield = 0.0f;
        pierceShield = true;
    }

    if (S.DamageShieldOnly())
        damageHP = 0.0f;

    // A killing hit carries no shield break and no status effects.
    if (damageHP >= T.HP) {
        destroy = true;
        return;
    }

    if (random.Value() < S.GetShieldBreak() && T.defaultShield > 0.0f)
        breakShield = true;

    // Immunity is applied after the call, so the target's flag has no influence on what the call
    // draws.
    stunned = S.GetStun().IsApplicable(random);
    if (T.immuneToStun)
        stunned = false;

    slowed = S.GetSlow().IsValid();
    if (T.immuneToSlow)
        slowed = false;

    dotted = S.GetDot().GetTotalDamage() > 0.0f;

    // The record takes its own copy of each effect that took hold; the others keep their defaults.
    if (stunned)
        stun = S.GetStun().Clone();
    if (slowed)
        slow = S.GetSlow().Clone();
    if (dotted)
        dot = S.GetDot().Clone();
}

} // namespace vh
