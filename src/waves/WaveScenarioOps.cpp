// Scenario operations and queries of the wave spawner.
#include "core/ScenarioRegistry.h"
#include "platform/World.h"
#include "units/UnitCreep.h"
#include "waves/PathTD.h"
#include "waves/SpawnManager.h"

namespace vh {

// Registers the operation that starts a wave and the queries that report on waves, routes and
// creeps, each under a text name. The simple ones forward to the spawner's static methods. The
// wave query reads the spawner instance directly and answers bad input with an error, while the
// route and creep queries scan the current world and return an empty array when there is none.
void RegisterWaveScenarioOps(ScenarioRegistry& r) {
    r.AddOperation("SpawnManager.Spawn", NoArgs([] {
                       // The call gives nothing to report, so the operation answers with an empty
                       // value; its effect is read through the queries.
                       SpawnManager::Spawn();
                       return Json();
                   }));
    r.AddQuery("SpawnManager.GetCurrentWaveID", NoArgs([] { return Json(SpawnManager::GetCurrentWaveID()); }));
    r.AddQuery("SpawnManager.GetTotalWaveCount", NoArgs([] { return Json(SpawnManager::GetTotalWaveCount()); }));
    r.AddQuery("SpawnManager.GetActiveUnitCount", NoArgs([] { return Json(SpawnManager::GetActiveUnitCount()); }));
    r.AddQuery("SpawnManager.GetTimeToNextSpawn", NoArgs([] { return Json(SpawnManager::GetTimeToNextSpawn()); }));
    r.AddQuery("SpawnManager.IsAllWaveCleared", NoArgs([] { return Json(SpawnManager::IsAllWaveCleared()); }));
    r.AddQuery("SpawnManager.AutoStart", NoArgs([] { return Json(SpawnManager::AutoStart()); }));
    r.AddQuery("SpawnManager.GetAutoStartDelay", NoArgs([] { return Json(SpawnManager::GetAutoStartDelay()); }));
    // [waveIndex] -> the wave's gains and state and each of its groups: creep, count, spacing, delay, route.
    r.AddQuery(
        "SpawnManager.GetWave",
        [](const Json& args) -> ErrorOr<Json> {
            // The count is checked first, so that reading argument 0 below has something to read.
            VH_TRY(ArgCount(args, 1, 1));
            const int index = VH_TRY(ArgInt(args, 0));
            SpawnManager* sm = SpawnManager::instance;
            if (!sm)
                return MakeError("the scene has no SpawnManager");
            // With 3 waves the indices 0 to 2 pass. The size is cast to int so that the comparison
            // stays signed.
            if (index < 0 || index >= static_cast<int>(sm->waveList.size()))
                return MakeError("argument 1: no wave at index " + std::to_string(index) + " (the level has " +
                                 std::to_string(sm->waveList.size()) + " so far)");
            // A reference into the live list, used only within this call; a wave added later could
            // move the elements.
            const Wave& wave = sm->waveList[static_cast<size_t>(index)];
            Json groups = Json::array();
            for (const SubWave& g : wave.subWaveList) {
                // Either reference may be empty; the group is then still listed, with an empty
                // value for the name, so positions match subWaveList.
                SceneObject* unit = g.unit.Get();
                PathTD* path = g.path.Get();
                groups.push_back({{"unit", unit ? Json(unit->name) : Json()},
                                  {"count", g.count},
                                  {"interval", g.interval},
                                  {"delay", g.delay},
                                  {"path", path ? Json(path->sceneObject().name) : Json()},
                                  {"overrideHP", g.overrideHP},
                                  {"overrideShield", g.overrideShield},
                                  {"overrideMoveSpd", g.overrideMoveSpd}});
            }
            // waveID is the wave's own field, not the index asked for, and the figures are a
            // snapshot at the time of the call.
            return Json{{"waveID", wave.waveID},       {"subWaveList", groups},
                        {"lifeGain", wave.lifeGain},   {"energyGain", wave.energyGain},
                        {"scoreGain", wave.scoreGain}, {"rscGainList", wave.rscGainList},
                        {"duration", wave.duration},   {"spawned", wave.spawned},
                        {"cleared", wave.cleared},     {"activeUnitCount", wave.activeUnitCount}};
        },
        "[waveIndex]");
    // Every route as the path line draws it now, section by section (a walkable platform's section is its
    // current way across).
    r.AddQuery("PathTD.GetPathList", NoArgs([] {
                   Json out = Json::array();
                   World* world = World::Current();
                   if (!world)
                       return out;
                   for (PathTD* path : world->FindObjectsOfType<PathTD>()) {
                       Json points = Json::array();
                       // Sections are joined into one flat list: 3 points followed by 2 give 5
                       // entries, with no mark where a platform's section begins.
                       for (const WPSection& section : path->wpSectionList)
                           for (Vector3 p : section.Points())
                               points.push_back(Json::array({p.x, p.y, p.z}));
                       out.push_back({{"name", path->sceneObject().name}, {"points", points}});
                   }
                   return out;
               }));
    // The creeps crossing a walkable platform now, each with its position and its route across.
    r.AddQuery("UnitCreep.GetCrossingRoutes", NoArgs([] {
                   Json out = Json::array();
                   World* world = World::Current();
                   if (!world)
                       return out;
                   for (UnitCreep* c : world->FindObjectsOfType<UnitCreep>()) {
                       // An empty subPath is what marks a creep as not crossing here; destroyed
                       // creeps are left out even if the search still returns them.
                       if (c->IsDestroyed() || c->subPath.empty())
                           continue;
                       Json route = Json::array();
                       for (Vector3 p : c->subPath)
                           route.push_back(Json::array({p.x, p.y, p.z}));
                       Vector3 at = c->transform().position();
                       out.push_back({{"name", c->sceneObject().name},
                                      {"position", Json::array({at.x, at.y, at.z})},
                                      {"route", route}});
                   }
                   return out;
               }));
}

} // namespace vh
