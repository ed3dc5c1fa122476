// A wave of creeps and its groups (sub-waves): what to spawn, how many, how far apart, along which route.
#pragma once

#include "platform/Ref.h"
#include "platform/SceneObject.h"

#include <vector>

namespace vh {

class PathTD;
class UnitCreep;

struct SubWave {
    Ref<SceneObject> unit;
    Ref<UnitCreep> unitC;
    int count = 1;
    float interval = 1.0f;
    float delay = 0.0f;
    Ref<PathTD> path;
    float overrideHP = -1.0f;
    float overrideShield = -1.0f;
    float overrideMoveSpd = -1.0f;
    // Carried with the wave data; the spawner does not apply them.
    int overrideLifeCost = -1;
    int overrideScoreCost = -1;
    std::vector<int> overrideValue;
    std::vector<int> overrideValueMin;
    std::vector<int> overrideValueMax;

    // Same template, counts, timing, route and overrides; overrideValue stays empty.
    SubWave Clone() const;
};

struct Wave {
    int waveID = -1;
    std::vector<SubWave> subWaveList{SubWave{}};
    int lifeGain = 0;
    int energyGain = 0;
    int scoreGain = 100;
    std::vector<int> rscGainList;
    int activeUnitCount = 0;
    bool spawned = false;
    bool cleared = false;
    float duration = 10.0f;
    int subWaveSpawnedCount = 0;

    // When the last group's last creep is due after the wave starts; 0 without groups.
    float CalculateSpawnDuration() const;
};

} // namespace vh
