// Scenario operations and queries of the wave spawner.
#include "core/ScenarioRegistry.h"
#include "platform/World.h"
#include "units/UnitCreep.h"
#include "waves/SpawnManager.h"

namespace vh {

void RegisterWaveScenarioOps(ScenarioRegistry& r) {
    r.AddOperation("SpawnManager.Spawn", NoArgs([] {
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
    // The creeps crossing a walkable platform now, each with its position and its route across.
    r.AddQuery("UnitCreep.GetCrossingRoutes", NoArgs([] {
                   Json out = Json::array();
                   World* world = World::Current();
                   if (!world)
                       return out;
                   for (UnitCreep* c : world->FindObjectsOfType<UnitCreep>()) {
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
