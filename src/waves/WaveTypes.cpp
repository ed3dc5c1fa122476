// Content types of routes, waves and the wave generator.
#include "core/GameTypes.h"
#include "platform/assets/ContentRegistry.h"
#include "platform/render/ParticleSystem.h"
#include "units/UnitCreep.h"
#include "waves/PathIndicator.h"
#include "waves/PathTD.h"
#include "waves/SpawnManager.h"
#include "waves/WaveGenerator.h"

namespace vh {

// Gives the content registry a string name and a member pointer for each setting that makes up
// routes, waves and spawning. Enums go in as name and number pairs, types such as PathTD and
// SpawnManager as components, and the data they are built from as records. Smaller records come
// ahead of larger ones: SubWave before Wave, ProceduralVariable before ProceduralUnitSetting, and
// WaveGenerator before SpawnManager. The lambdas capture nothing, so a description depends on the
// type alone and not on the state of an object.
void RegisterWaveTypes(ContentRegistry& r) {
    // The numbers are written out by hand, not read from the enum, so an enumerator that is added
    // or moved needs its pair changed here as well.
    r.RegisterEnum<_SpawnMode>("_SpawnMode", {{"Continous", 0}, {"WaveCleared", 1}, {"Round", 2}});
    r.RegisterEnum<_SpawnLimit>("_SpawnLimit", {{"Finite", 0}, {"Infinite", 1}});
    r.RegisterComponent<PathTD>("PathTD", [](TypeBuilder<PathTD>& t) {
        // LevelManager is named as the base, and the list below holds only members addressed
        // through PathTD.
        t.Base<LevelManager>();
        // The string and the member pointer are independent: renaming the C++ member forces a
        // change to the pointer, while the registered name stays as it is until the string is
        // edited too.
        t.Field("wpList", &PathTD::wpList);
        t.Field("createPathLine", &PathTD::createPathLine);
        t.Field("dynamicOffset", &PathTD::dynamicOffset);
        t.Field("loop", &PathTD::loop);
        t.Field("loopPoint", &PathTD::loopPoint);
        t.Field("showGizmo", &PathTD::showGizmo);
        t.Field("gizmoColor", &PathTD::gizmoColor);
    });
    r.RegisterComponent<WPSubPath>("WPSubPath",
                                   [](TypeBuilder<WPSubPath>& t) { t.Field("posList", &WPSubPath::posList); });
    r.RegisterComponent<PathIndicator>("PathIndicator", [](TypeBuilder<PathIndicator>& t) {
        t.Field("path", &PathIndicator::path);
        t.Field("pSystem", &PathIndicator::pSystem);
        t.Field("delayBeforeStart", &PathIndicator::delayBeforeStart);
        t.Field("speed", &PathIndicator::speed);
        t.Field("updateRate", &PathIndicator::updateRate);
    });
    r.RegisterRecord<SubWave>("SubWave", [](TypeBuilder<SubWave>& t) {
        t.Field("unit", &SubWave::unit);
        // Zero is within the rule for these three and a value such as -1 is not. The override
        // fields further down use plain Field, which states no such lower bound here.
        t.NonNegative("count", &SubWave::count);
        t.NonNegative("interval", &SubWave::interval);
        t.NonNegative("delay", &SubWave::delay);
        t.Field("path", &SubWave::path);
        t.Field("overrideHP", &SubWave::overrideHP);
        t.Field("overrideShield", &SubWave::overrideShield);
        t.Field("overrideMoveSpd", &SubWave::overrideMoveSpd);
        t.Field("overrideLifeCost", &SubWave::overrideLifeCost);
        t.Field("overrideScoreCost", &SubWave::overrideScoreCost);
        t.Field("overrideValue", &SubWave::overrideValue);
        t.Field("overrideValueMin", &SubWave::overrideValueMin);
        t.Field("overrideValueMax", &SubWave::overrideValueMax);
    });
    r.RegisterRecord<Wave>("Wave", [](TypeBuilder<Wave>& t) {
        t.Field("subWaveList", &Wave::subWaveList);
        t.Field("lifeGain", &Wave::lifeGain);
        t.Field("energyGain", &Wave::energyGain);
        t.Field("scoreGain", &Wave::scoreGain);
        t.Field("rscGainList", &Wave::rscGainList);
        // Of the wave's fields this one alone carries the non-negative rule; the gains are
        // registered without a sign rule.
        t.NonNegative("duration", &Wave::duration);
    });
    r.RegisterRecord<ProceduralVariable>("ProceduralVariable", [](TypeBuilder<ProceduralVariable>& t) {
        t.Field("startValue", &ProceduralVariable::startValue);
        t.Field("incMultiplier", &ProceduralVariable::incMultiplier);
        t.Field("devMultiplier", &ProceduralVariable::devMultiplier);
        t.Field("minValue", &ProceduralVariable::minValue);
        t.Field("maxValue", &ProceduralVariable::maxValue);
    });
    r.RegisterRecord<ProceduralUnitSetting>("ProceduralUnitSetting", [](TypeBuilder<ProceduralUnitSetting>& t) {
        t.Field("unit", &ProceduralUnitSetting::unit);
        t.Field("unitC", &ProceduralUnitSetting::unitC);
        t.Field("enabled", &ProceduralUnitSetting::enabled);
        t.Field("minWave", &ProceduralUnitSetting::minWave);
        t.Field("HP", &ProceduralUnitSetting::HP);
        t.Field("shield", &ProceduralUnitSetting::shield);
        t.Field("speed", &ProceduralUnitSetting::speed);
        t.Field("interval", &ProceduralUnitSetting::interval);
    });
    r.RegisterRecord<WaveGenerator>("WaveGenerator", [](TypeBuilder<WaveGenerator>& t) {
        t.Field("similarSubWave", &WaveGenerator::similarSubWave);
        // The rule looks at one field at a time: each spacing time is held to zero or more by
        // itself, apart from the other.
        t.NonNegative("waveSpacingTimeMin", &WaveGenerator::waveSpacingTimeMin);
        t.NonNegative("waveSpacingTimeMax", &WaveGenerator::waveSpacingTimeMax);
        t.Field("subWaveCount", &WaveGenerator::subWaveCount);
        t.Field("unitCount", &WaveGenerator::unitCount);
        t.Field("pathList", &WaveGenerator::pathList);
        t.Field("utiliseAllPath", &WaveGenerator::utiliseAllPath);
        t.Field("rscSettingList", &WaveGenerator::rscSettingList);
        t.Field("unitSettingList", &WaveGenerator::unitSettingList);
    });
    r.RegisterComponent<SpawnManager>("SpawnManager", [](TypeBuilder<SpawnManager>& t) {
        t.Field("spawnMode", &SpawnManager::spawnMode);
        t.Field("spawnLimit", &SpawnManager::spawnLimit);
        t.Field("allowSkip", &SpawnManager::allowSkip);
        t.Field("autoStart", &SpawnManager::autoStart);
        t.NonNegative("autoStartDelay", &SpawnManager::autoStartDelay);
        t.Field("procedurallyGenerateWave", &SpawnManager::procedurallyGenerateWave);
        t.Field("defaultPath", &SpawnManager::defaultPath);
        // The wave list and the generator are both registered whatever procedurallyGenerateWave
        // holds, because the description is fixed for the type and cannot follow a value.
        t.Field("waveList", &SpawnManager::waveList);
        t.Field("waveGenerator", &SpawnManager::waveGenerator);
    });
}

} // namespace vh
