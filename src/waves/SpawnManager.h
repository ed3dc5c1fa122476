// The level's wave spawner: starts waves by timer, by a clear field or on the player's command, spawns each
// group along its route, counts the creeps alive per wave, rewards cleared waves and declares victory.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "waves/Wave.h"
#include "waves/WaveGenerator.h"

#include <optional>
#include <string>
#include <vector>

namespace vh {

class PathTD;
class UnitCreep;

enum class _SpawnMode { Continous = 0, WaveCleared = 1, Round = 2 };
enum class _SpawnLimit { Finite = 0, Infinite = 1 };

// One line of the coming wave: a creep type on one route and how many of it the wave spawns there.
struct WavePreviewEntry {
    Ref<UnitCreep> creep;
    std::string creepName;
    std::string routeName;
    int count = 0;
    // The group's overrides when it has them, else the template's values.
    float hp = 0.0f;
    float shield = 0.0f;
    float moveSpeed = 0.0f;
};

struct WavePreview {
    // 1-based number of the coming wave; 0 when no wave is left to come.
    int waveNumber = 0;
    std::vector<WavePreviewEntry> entries;
};

class SpawnManager : public Component {
public:
    _SpawnMode spawnMode = _SpawnMode::Continous;
    _SpawnLimit spawnLimit = _SpawnLimit::Finite;
    bool allowSkip = false;
    bool autoStart = false;
    float autoStartDelay = 5.0f;
    bool procedurallyGenerateWave = false;
    Ref<PathTD> defaultPath;
    int currentWaveID = -1;
    bool spawning = false;
    int activeUnitCount = 0;
    int totalSpawnCount = 0;
    int waveClearedCount = 0;
    std::vector<Wave> waveList;
    WaveGenerator waveGenerator;
    static inline SpawnManager* instance = nullptr;
    float spawnCD = 0.0f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Spawn();
    static int GetCurrentWaveID();
    static bool AutoStart();
    static float GetAutoStartDelay();
    static int GetTotalWaveCount();
    static float GetTimeToNextSpawn();
    static int GetActiveUnitCount();
    static bool IsAllWaveCleared();
    static void OnUnitDestroyed(UnitCreep* unit);
    static void OnCreepReachDestination(UnitCreep* creep);
    static int AddDestroyedSpawn(UnitCreep* unit);
    // What the next wave start will spawn, grouped by creep type and route in order of first appearance.
    static WavePreview GetNextWavePreview();
    // The wave number GetNextWavePreview would give, without building the preview (asked every frame).
    static int GetNextWavePreviewNumber();
    // The wave the next start spawns, or none when the list is exhausted.
    const Wave* NextWave() const;

    void _Spawn();
    bool IsSpawningStarted() const { return currentWaveID >= 0; }
    float SpawnWaveFinite();
    void OnUnitCleared(UnitCreep* creep);
    int _AddDestroyedSpawn(UnitCreep* unit);
    bool _IsAllWaveCleared() const;

private:
    Routine AutoStartRoutine();
    Routine ContinousSpawnRoutine();
    Routine SpawnSubWave(int waveID, int subWaveIndex);
    // The wave a creep or routine names: by index for a finite list, by waveID in endless play.
    Wave* FindWave(int waveID);
    void ClearWave(Wave& wave);
    // Starts the next wave in WaveCleared mode once the field is empty and nothing is spawning.
    void StartNextIfFieldClear();
    int WaveCount() const { return static_cast<int>(waveList.size()); }
    // Endless play draws each wave one wave ahead, so the coming wave can be shown before it starts.
    void GenerateNext(int waveID);
    std::optional<Wave> nextGenerated_;
    // The log lines of spawns and waves are written here (one per creep: no heap for each).
    std::string logText_;
};

} // namespace vh
