// Procedural waves: groups, creep counts, types, hit points, speeds, routes, duration and reward, all grown
// from rules evaluated at the wave number, with random spread.
#pragma once

#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "waves/Wave.h"

#include <optional>
#include <vector>

namespace vh {

class PathTD;
class UnitCreep;

struct ProceduralVariable {
    float startValue = 5.0f;
    float incMultiplier = 1.0f;
    float devMultiplier = 0.2f;
    float minValue = 1.0f;
    float maxValue = 50.0f;

    ProceduralVariable() = default;
    ProceduralVariable(float val1, float val2) : startValue(val1), maxValue(val2) {}

    // (start + inc × w) with a fresh ± dev spread on every call, kept within the bounds.
    float GetValueAtWave(int waveID) const;
};

struct ProceduralUnitSetting {
    Ref<SceneObject> unit;
    Ref<UnitCreep> unitC;
    bool enabled = true;
    int minWave = 0;
    ProceduralVariable HP{1.0f, 50.0f};
    ProceduralVariable shield{0.0f, 25.0f};
    ProceduralVariable speed{1.0f, 6.0f};
    ProceduralVariable interval{1.0f, 6.0f};
};

struct WaveGenerator {
    bool similarSubWave = false;
    float waveSpacingTimeMin = 5.0f;
    float waveSpacingTimeMax = 5.0f;
    ProceduralVariable subWaveCount{1.0f, 4.0f};
    ProceduralVariable unitCount{5.0f, 50.0f};
    std::vector<Ref<PathTD>> pathList;
    bool utiliseAllPath = true;
    std::vector<ProceduralVariable> rscSettingList;
    std::vector<ProceduralUnitSetting> unitSettingList;

    void Init();
    // The wave of index `waveID` (0-based); none without a route.
    std::optional<Wave> Generate(int waveID) const;
    // `waveID` here is already the wave number (index + 1).
    SubWave GenerateSubWave(int waveID, int subWaveID,
                            const std::vector<const ProceduralUnitSetting*>& availableUnitList) const;
};

} // namespace vh
