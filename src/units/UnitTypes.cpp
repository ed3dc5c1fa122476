// Content types of units and combat.
#include "core/GameTypes.h"
#include "core/ItemDatabases.h"
#include "platform/assets/ContentRegistry.h"
#include "shots/Blink_MGMuzzle.h"
#include "shots/LaserFade.h"
#include "shots/ShootObject.h"
#include "units/DamageTable.h"
#include "units/UnitAnimation.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

namespace vh {

// Describes the unit and combat types to the content registry it is handed, one Register call per
// type. Enums are given as pairs of text and integer; records and most components come with a
// callback in which a TypeBuilder pairs a text name with a pointer to a member. The callbacks
// capture nothing, so each depends on its builder alone. Text and member are separate things:
// renaming a member stops the build here, while changing a text still compiles and changes the
// name handed to the registry.
void RegisterUnitTypes(ContentRegistry& r) {
    // The integers are written out rather than taken from the enumerators, so a change to
    // _TargetPriority has to be repeated in this list by hand. "First" stands for 3; an entry put
    // in front of it, with the later ones renumbered, would turn it into 4 and change the meaning
    // of a number stored earlier.
    r.RegisterEnum<_TargetPriority>("_TargetPriority",
                                    {{"Nearest", 0}, {"Weakest", 1}, {"Toughest", 2}, {"First", 3}, {"Random", 4}});
    // "Default" is paired with 0, which is also the value a zero-initialised _CreepType holds.
    r.RegisterEnum<_CreepType>("_CreepType", {{"Default", 0}, {"Offense", 1}, {"Support", 2}});
    // The names are numbered from 0 to 5 without a gap. A new kind is best added at the end as 6,
    // so that the numbers already in use keep their meaning.
    r.RegisterEnum<_TowerType>("_TowerType",
                               {{"Turret", 0}, {"AOE", 1}, {"Support", 2}, {"Resource", 3}, {"Mine", 4}, {"Block", 5}});
    // The field texts repeat the member names letter for letter, here and in the types below.
    // Keeping to this means that a search for one spelling finds both the member and its
    // registered name.
    r.RegisterRecord<Critical>("Critical", [](TypeBuilder<Critical>& t) {
        t.Field("chance", &Critical::chance);
        t.Field("dmgMultiplier", &Critical::dmgMultiplier);
    });
    // "chance" is registered for Critical, Stun and InstantKill alike. Each callback works on the
    // builder of its own type, so the three are separate fields and a change to one leaves the
    // others as they are.
    r.RegisterRecord<Stun>("Stun", [](TypeBuilder<Stun>& t) {
        t.Field("chance", &Stun::chance);
        t.Field("duration", &Stun::duration);
    });
    r.RegisterRecord<Slow>("Slow", [](TypeBuilder<Slow>& t) {
        t.Field("effectID", &Slow::effectID);
        t.Field("duration", &Slow::duration);
        t.Field("slowMultiplier", &Slow::slowMultiplier);
    });
    // Dot shares the texts "effectID" and "duration" with Slow, but there is no common base here:
    // a field wanted in both has to be added to both callbacks.
    r.RegisterRecord<Dot>("Dot", [](TypeBuilder<Dot>& t) {
        t.Field("effectID", &Dot::effectID);
        t.Field("duration", &Dot::duration);
        t.Field("interval", &Dot::interval);
        t.Field("value", &Dot::value);
    });
    r.RegisterRecord<InstantKill>("InstantKill", [](TypeBuilder<InstantKill>& t) {
        t.Field("chance", &InstantKill::chance);
        t.Field("HPThreshold", &InstantKill::HPThreshold);
    });
    // Inside this namespace vh::Buff and plain Buff name the same type, so the member pointers
    // below fit the builder although the two spellings differ.
    r.RegisterRecord<vh::Buff>("Buff", [](TypeBuilder<vh::Buff>& t) {
        t.Field("effectID", &Buff::effectID);
        t.Field("damageBuff", &Buff::damageBuff);
        t.Field("cooldownBuff", &Buff::cooldownBuff);
        t.Field("rangeBuff", &Buff::rangeBuff);
        t.Field("criticalBuff", &Buff::criticalBuff);
        t.Field("hitBuff", &Buff::hitBuff);
        t.Field("dodgeBuff", &Buff::dodgeBuff);
        t.Field("regenHP", &Buff::regenHP);
    });
    // The FPS kinds are not at a fixed distance from their plain counterparts: Projectile 0 goes
    // with 4, but Beam 2 with 5 and Effect 3 with 6, since Missile has no FPS form. Code must not
    // work out one from the other by adding a constant.
    r.RegisterEnum<_ShootObjectType>("_ShootObjectType", {{"Projectile", 0},
                                                          {"Missile", 1},
                                                          {"Beam", 2},
                                                          {"Effect", 3},
                                                          {"FPSProjectile", 4},
                                                          {"FPSBeam", 5},
                                                          {"FPSEffect", 6}});
    r.RegisterComponent<ShootObject>("ShootObject", [](TypeBuilder<ShootObject>& t) {
        t.Field("type", &ShootObject::type);
        t.Field("speed", &ShootObject::speed);
        t.Field("beamDuration", &ShootObject::beamDuration);
        t.Field("autoSearchLineRenderer", &ShootObject::autoSearchLineRenderer);
        // From here the fields come in threes: an effect, a flag and a duration, for shootEffect,
        // hitEffect and destroyEffect in turn. The third group follows the same naming pattern,
        // which is how destroyDestroyEffect and destroyDestroyDuration get their doubled word.
        t.Field("shootEffect", &ShootObject::shootEffect);
        t.Field("destroyShootEffect", &ShootObject::destroyShootEffect);
        t.Field("destroyShootDuration", &ShootObject::destroyShootDuration);
        t.Field("hitEffect", &ShootObject::hitEffect);
        t.Field("destroyHitEffect", &ShootObject::destroyHitEffect);
        t.Field("destroyHitDuration", &ShootObject::destroyHitDuration);
        t.Field("destroyEffect", &ShootObject::destroyEffect);
        t.Field("destroyDestroyEffect", &ShootObject::destroyDestroyEffect);
        t.Field("destroyDestroyDuration", &ShootObject::destroyDestroyDuration);
        t.Field("hitRadius", &ShootObject::hitRadius);
        t.Field("maxShootAngle", &ShootObject::maxShootAngle);
        t.Field("maxShootRange", &ShootObject::maxShootRange);
        t.Field("hitThreshold", &ShootObject::hitThreshold);
        t.Field("shootAngleY", &ShootObject::shootAngleY);
    });
    r.RegisterComponent<LaserFade>(
        "LaserFade", [](TypeBuilder<LaserFade>& t) { t.Field("uvAnimationRate", &LaserFade::uvAnimationRate); });
    r.RegisterComponent<Blink_MGMuzzle>(
        "Blink_MGMuzzle", [](TypeBuilder<Blink_MGMuzzle>& t) { t.Field("posOffset", &Blink_MGMuzzle::posOffset); });
    // This is a record and not a component, like the small combat records above, which are
    // registered before it. A new member of UnitStat is not picked up by itself; it needs its own
    // Field line here to be described to the registry.
    r.RegisterRecord<UnitStat>("UnitStat", [](TypeBuilder<UnitStat>& t) {
        t.Field("damageMin", &UnitStat::damageMin);
        t.Field("damageMax", &UnitStat::damageMax);
        t.Field("cooldown", &UnitStat::cooldown);
        t.Field("clipSize", &UnitStat::clipSize);
        t.Field("reloadDuration", &UnitStat::reloadDuration);
        t.Field("range", &UnitStat::range);
        t.Field("minRange", &UnitStat::minRange);
        t.Field("aoeRadius", &UnitStat::aoeRadius);
        t.Field("hit", &UnitStat::hit);
        t.Field("shieldBreak", &UnitStat::shieldBreak);
        t.Field("shieldPierce", &UnitStat::shieldPierce);
        t.Field("damageShieldOnly", &UnitStat::damageShieldOnly);
        // The fields from crit to buff go by the names of the records registered at the top of
        // this function, apart from the case of the first letter and the shortened crit.
        t.Field("crit", &UnitStat::crit);
        t.Field("stun", &UnitStat::stun);
        t.Field("slow", &UnitStat::slow);
        t.Field("dot", &UnitStat::dot);
        t.Field("instantKill", &UnitStat::instantKill);
        t.Field("buff", &UnitStat::buff);
        t.Field("rscGain", &UnitStat::rscGain);
        t.Field("cost", &UnitStat::cost);
        t.Field("buildDuration", &UnitStat::buildDuration);
        t.Field("unBuildDuration", &UnitStat::unBuildDuration);
        t.Field("shootObject", &UnitStat::shootObject);
        t.Field("effectObject", &UnitStat::effectObject);
        t.Field("autoDestroyEffect", &UnitStat::autoDestroyEffect);
        t.Field("effectDuration", &UnitStat::effectDuration);
        // useCustomDesp and desp appear in UnitStat and again in Unit. They are members of two
        // different types, so setting the one says nothing about the other.
        t.Field("useCustomDesp", &UnitStat::useCustomDesp);
        t.Field("desp", &UnitStat::desp);
    });
    // Holds the fields that towers and creeps have in common. UnitTower and UnitCreep name Unit as
    // their base further down, so a shared field belongs in this list once and not in theirs.
    r.RegisterComponent<Unit>("Unit", [](TypeBuilder<Unit>& t) {
        t.Field("prefabID", &Unit::prefabID);
        t.Field("unitName", &Unit::unitName);
        t.Field("iconSprite", &Unit::iconSprite);
        t.Field("useCustomDesp", &Unit::useCustomDesp);
        t.Field("desp", &Unit::desp);
        t.Field("defaultHP", &Unit::defaultHP);
        t.Field("HPRegenRate", &Unit::HPRegenRate);
        t.Field("HPStaggerDuration", &Unit::HPStaggerDuration);
        t.Field("defaultShield", &Unit::defaultShield);
        t.Field("shieldRegenRate", &Unit::shieldRegenRate);
        t.Field("shieldStaggerDuration", &Unit::shieldStaggerDuration);
        t.Field("damageType", &Unit::damageType);
        t.Field("armorType", &Unit::armorType);
        t.Field("dodgeChance", &Unit::dodgeChance);
        t.Field("immuneToCrit", &Unit::immuneToCrit);
        t.Field("immuneToSlow", &Unit::immuneToSlow);
        t.Field("immuneToStun", &Unit::immuneToStun);
        t.Field("targetPoint", &Unit::targetPoint);
        // ShootObject registers a hitThreshold as well. The two are separate members with separate
        // values, so a change to one registration does not carry over to the other.
        t.Field("hitThreshold", &Unit::hitThreshold);
        t.Field("stats", &Unit::stats);
        t.Field("localShootObject", &Unit::localShootObject);
        t.Field("targetPriority", &Unit::targetPriority);
        t.Field("turretObject", &Unit::turretObject);
        t.Field("barrelObject", &Unit::barrelObject);
        t.Field("shootPoints", &Unit::shootPoints);
        t.Field("rotateTurretAimInXAxis", &Unit::rotateTurretAimInXAxis);
        t.Field("delayBetweenShootPoint", &Unit::delayBetweenShootPoint);
        t.Field("turretRotateSpeed", &Unit::turretRotateSpeed);
        t.Field("aimTolerance", &Unit::aimTolerance);
        t.Field("directionalTargeting", &Unit::directionalTargeting);
        t.Field("dirScanAngle", &Unit::dirScanAngle);
        t.Field("dirScanFOV", &Unit::dirScanFOV);
        t.Field("scanDirT", &Unit::scanDirT);
        // The same grouping as in ShootObject, an effect with its flag and its duration, but with
        // the flag named autoDestroyEff instead of following the destroy pattern.
        t.Field("destroyedEffObj", &Unit::destroyedEffObj);
        t.Field("autoDestroyEff", &Unit::autoDestroyEff);
        t.Field("destroyEffDuration", &Unit::destroyEffDuration);
    });
    // "Hybrid" comes first with 0, so a zero-initialised _TargetMode stands for it and not for
    // "Air" or "Ground".
    r.RegisterEnum<_TargetMode>("_TargetMode", {{"Hybrid", 0}, {"Air", 1}, {"Ground", 2}});
    r.RegisterEnum<_Construction>("_Construction", {{"None", 0}, {"Constructing", 1}, {"Deconstructing", 2}});
    r.RegisterComponent<UnitTower>("UnitTower", [](TypeBuilder<UnitTower>& t) {
        // Names Unit as the base, which is why none of the Unit fields are listed again. The lines
        // below add what UnitTower has on top of them.
        t.Base<Unit>();
        // The member is called type in UnitTower, UnitCreep and ShootObject, and each of these has
        // its own enum registered above: the number 2 is "Support" in both _TowerType and
        // _CreepType, but "Beam" in _ShootObjectType.
        t.Field("type", &UnitTower::type);
        t.Field("targetMode", &UnitTower::targetMode);
        t.Field("disableInBuildManager", &UnitTower::disableInBuildManager);
        t.Field("canBeSold", &UnitTower::canBeSold);
        t.Field("disableFPS", &UnitTower::disableFPS);
        t.Field("FPSWeaponID", &UnitTower::FPSWeaponID);
        t.Field("nextLevelTowerList", &UnitTower::nextLevelTowerList);
        t.Field("prevLevelTower", &UnitTower::prevLevelTower);
        t.Field("value", &UnitTower::value);
        t.Field("hideWhenBuilding", &UnitTower::hideWhenBuilding);
        // Two more groups of effect, flag and duration follow, first for buildingEffect and then
        // for builtEffect. The names differ by a few letters, so take care not to pair a text from
        // one group with a member of the other: where the types agree, the compiler would accept
        // it.
        t.Field("buildingEffect", &UnitTower::buildingEffect);
        t.Field("destroyBuildingEffect", &UnitTower::destroyBuildingEffect);
        t.Field("destroyBuildingDuration", &UnitTower::destroyBuildingDuration);
        t.Field("builtEffect", &UnitTower::builtEffect);
        t.Field("destroyBuiltEffect", &UnitTower::destroyBuiltEffect);
        t.Field("destroyBuiltDuration", &UnitTower::destroyBuiltDuration);
        t.Field("level", &UnitTower::level);
    });
    r.RegisterComponent<UnitCreep>("UnitCreep", [](TypeBuilder<UnitCreep>& t) {
        // As with UnitTower, the base brings in the Unit fields, and UnitCreep gets them without
        // any dependence on the tower registration.
        t.Base<Unit>();
        t.Field("type", &UnitCreep::type);
        t.Field("flying", &UnitCreep::flying);
        t.Field("stopToAttack", &UnitCreep::stopToAttack);
        t.Field("rotateSpd", &UnitCreep::rotateSpd);
        t.Field("moveSpeed", &UnitCreep::moveSpeed);
        t.Field("rotateTowardsDestination", &UnitCreep::rotateTowardsDestination);
        t.Field("rotateTowardsDestinationX", &UnitCreep::rotateTowardsDestinationX);
        t.Field("lifeCost", &UnitCreep::lifeCost);
        t.Field("lifeValue", &UnitCreep::lifeValue);
        // valueRscMin and valueRscMax are registered as two independent fields. Nothing here
        // checks that the minimum is not above the maximum.
        t.Field("valueRscMin", &UnitCreep::valueRscMin);
        t.Field("valueRscMax", &UnitCreep::valueRscMax);
        t.Field("valueEnergyGain", &UnitCreep::valueEnergyGain);
        t.Field("spawnUponDestroyed", &UnitCreep::spawnUponDestroyed);
        t.Field("spawnUponDestroyedCount", &UnitCreep::spawnUponDestroyedCount);
        t.Field("spawnUnitHPMultiplier", &UnitCreep::spawnUnitHPMultiplier);
        t.Field("destinationEffObj", &UnitCreep::destinationEffObj);
        // The lower-case d in the middle belongs to the name in both the text and the member.
        // Tidying the text alone would still compile, yet register the field under another name.
        t.Field("autoDestroydestinationEff", &UnitCreep::autoDestroydestinationEff);
        t.Field("destinationEffDuration", &UnitCreep::destinationEffDuration);
    });
    // ArmorType and DamageType share their first four fields, and modifiers is registered for
    // ArmorType alone.
    r.RegisterRecord<ArmorType>("ArmorType", [](TypeBuilder<ArmorType>& t) {
        t.Field("ID", &ArmorType::ID);
        t.Field("name", &ArmorType::name);
        t.Field("icon", &ArmorType::icon);
        t.Field("desp", &ArmorType::desp);
        t.Field("modifiers", &ArmorType::modifiers);
    });
    r.RegisterRecord<DamageType>("DamageType", [](TypeBuilder<DamageType>& t) {
        t.Field("ID", &DamageType::ID);
        t.Field("name", &DamageType::name);
        t.Field("icon", &DamageType::icon);
        t.Field("desp", &DamageType::desp);
    });
    // The two lists sit together in one component, and the record types ArmorType and DamageType
    // are registered just before it.
    r.RegisterComponent<DamageTableDB>("DamageTableDB", [](TypeBuilder<DamageTableDB>& t) {
        t.Field("armorTypeList", &DamageTableDB::armorTypeList);
        t.Field("damageTypeList", &DamageTableDB::damageTypeList);
    });
    // Registered by name with no callback, so no field of DamageTable is described here.
    r.RegisterComponent<DamageTable>("DamageTable");
    r.RegisterComponent<UnitAnimation>("UnitAnimation", [](TypeBuilder<UnitAnimation>& t) {
        t.Field("animator", &UnitAnimation::animator);
        t.Field("resetAnimatorPosition", &UnitAnimation::resetAnimatorPosition);
        t.Field("clipIdle", &UnitAnimation::clipIdle);
        t.Field("clipHit", &UnitAnimation::clipHit);
        t.Field("clipDestroyed", &UnitAnimation::clipDestroyed);
        t.Field("clipAttack", &UnitAnimation::clipAttack);
        // The one field in this stretch of clips that is not named as a clip; it stands next to
        // clipAttack.
        t.Field("attackDelay", &UnitAnimation::attackDelay);
        t.Field("clipMove", &UnitAnimation::clipMove);
        t.Field("clipSpawn", &UnitAnimation::clipSpawn);
        t.Field("clipDestination", &UnitAnimation::clipDestination);
        t.Field("clipConstruct", &UnitAnimation::clipConstruct);
        t.Field("clipDeconstruct", &UnitAnimation::clipDeconstruct);
    });
    r.RegisterComponent<TowerDB>("TowerDB", [](TypeBuilder<TowerDB>& t) { t.Field("towerList", &TowerDB::towerList); });
}

} // namespace vh
