// Scenario operations and queries of the wave spawner.
#include "core/ScenarioRegistry.h"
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
}

} // namespace vh
