// Scenario queries of units: where each tower and creep is, its hit points and shield, and what it aims at,
// as a player sees them on the field.
#include "core/ScenarioRegistry.h"
#include "platform/World.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

namespace vh {

namespace {

const char* Kind(const Unit& u) {
    return u.isTower ? "tower" : u.isCreep ? "creep" : "unit";
}

Json Where(Vector3 p) {
    return Json::array({p.x, p.y, p.z});
}

// The units on the field: placed towers (not the build preview) and creeps that are out of the pool.
std::vector<Unit*> FieldUnits() {
    std::vector<Unit*> out;
    World* world = World::Current();
    if (!world)
        return out;
    for (UnitTower* t : world->FindObjectsOfType<UnitTower>())
        if (!t->isSampleTower && !t->IsDestroyed())
            out.push_back(t);
    for (UnitCreep* c : world->FindObjectsOfType<UnitCreep>())
        if (!c->IsDestroyed())
            out.push_back(c);
    return out;
}

Json UnitRecord(Unit& u) {
    Json target;
    if (Unit* t = u.target.Get(); t && !t->IsDestroyed())
        target = {{"kind", Kind(*t)}, {"name", t->sceneObject().name}, {"instanceID", t->instanceID}};
    return {{"kind", Kind(u)},
            {"name", u.sceneObject().name},
            {"unitName", u.unitName},
            {"instanceID", u.instanceID},
            {"position", Where(u.transform().position())},
            {"HP", u.HP},
            {"fullHP", u.GetFullHP()},
            {"shield", u.shield},
            {"fullShield", u.GetFullShield()},
            {"stunned", u.stunned},
            {"target", target}};
}

ErrorOr<Unit*> ArgUnit(const Json& args) {
    std::string kind = VH_TRY(ArgString(args, 0));
    if (kind != "tower" && kind != "creep")
        return MakeError("argument 1: expected \"tower\" or \"creep\", got \"" + kind.substr(0, 40) + "\"");
    int id = VH_TRY(ArgInt(args, 1));
    for (Unit* u : FieldUnits())
        if (kind == Kind(*u) && u->instanceID == id)
            return u;
    return MakeError("no " + kind + " with instance number " + std::to_string(id) + " on the field");
}

} // namespace

void RegisterUnitScenarioOps(ScenarioRegistry& r) {
    r.AddQuery("Unit.GetUnitList", NoArgs([] {
                   Json out = Json::array();
                   for (Unit* u : FieldUnits())
                       out.push_back(UnitRecord(*u));
                   return out;
               }));
    // One unit's record: kind, names, instance number, position, HP and shield with their full values,
    // whether it is stunned, and its current target (null when it has none).
    r.AddQuery(
        "Unit.GetUnit",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 2));
            return UnitRecord(*VH_TRY(ArgUnit(args)));
        },
        "[\"tower\" or \"creep\", instanceID]");
    r.AddQuery(
        "Unit.GetPosition",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 2));
            return Where(VH_TRY(ArgUnit(args))->transform().position());
        },
        "[\"tower\" or \"creep\", instanceID]");
    r.AddQuery(
        "Unit.GetShield",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 2));
            return Json(VH_TRY(ArgUnit(args))->shield);
        },
        "[\"tower\" or \"creep\", instanceID]");
    r.AddQuery(
        "Unit.GetTarget",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 2));
            return UnitRecord(*VH_TRY(ArgUnit(args)))["target"];
        },
        "[\"tower\" or \"creep\", instanceID]");
}

} // namespace vh
