// Wave generation rules.
#include "waves/WaveGenerator.h"

#include "core/ResourceManager.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "waves/PathTD.h"

#include <algorithm>

namespace vh {

namespace {

// Builds a wave from rules evaluated at its number. Generate fixes the group count and creep
// total, collects the creep types due by then, and lets GenerateSubWave draw each group's type,
// overrides and timing with a count of zero. Routes and counts are filled in afterwards, and the
// duration follows them because it depends on both. Init matches the reward rules to the resource
// count and drops dead routes, so it belongs before generation.
Random& Rng() {
    // Outside a running world (a tool building waves) a local generator keeps the rules usable.
    static Random fallback;
    World* w = World::Current();
    return w ? w->random : fallback;
}

} // namespace

// Start 5, increment 1 and spread 0.2 at wave 10 give 15 scaled by 0.8 to 1.2, so 12 to 18 before
// the bounds apply.
float ProceduralVariable::GetValueAtWave(int waveID) const {
    const float d = Rng().Range(-devMultiplier, devMultiplier);
    const float v = (startValue + incMultiplier * static_cast<float>(waveID)) * (1.0f + d);
    if (v < minValue)
        return minValue;
    if (v > maxValue)
        return maxValue;
    return v;
}

void WaveGenerator::Init() {
    const size_t count = static_cast<size_t>(std::max(0, ResourceManager::GetResourceCount()));
    while (rscSettingList.size() < count)
        rscSettingList.emplace_back(0.0f, 0.0f);
    while (rscSettingList.size() > count)
        rscSettingList.pop_back();
    // Generate takes an empty list as having no route, so dead references must not fill it.
    std::erase_if(pathList, [](const Ref<PathTD>& p) { return !p; });
}

std::optional<Wave> WaveGenerator::Generate(int waveID) const {
    if (pathList.empty()) {
        Log::Info("no path at all");
        return std::nullopt;
    }
    Random& rng = Rng();
    Wave wave;
    wave.waveID = waveID;
    const int n = waveID + 1;

    int groups = std::max(1, static_cast<int>(subWaveCount.GetValueAtWave(n)));
    const int total = static_cast<int>(unitCount.GetValueAtWave(n));
    // No more groups than creeps, so the hand-out below can give every group at least one: 3
    // creeps and 4 groups leave 3 groups.
    groups = std::min(total, groups);

    std::vector<const ProceduralUnitSetting*> available;
    for (const ProceduralUnitSetting& s : unitSettingList) {
        if (s.enabled && s.minWave <= n)
            available.push_back(&s);
    }
    // Before the first type is due, the enabled one with the lowest minWave steps in, the earlier
    // entry on a tie; with all disabled, the first entry is used.
    if (available.empty()) {
        const ProceduralUnitSetting* earliest = nullptr;
        for (const ProceduralUnitSetting& s : unitSettingList) {
            if (s.enabled && (!earliest || s.minWave < earliest->minWave))
                earliest = &s;
        }
        if (!earliest && !unitSettingList.empty())
            earliest = &unitSettingList.front();
        if (earliest)
            available.push_back(earliest);
    }

    std::vector<SubWave> list;
    if (similarSubWave) {
        // The first group always exists, even when no creep is due (a group of 0).
        list.push_back(GenerateSubWave(n, 0, available));
        // The clones share the first group's delay of 0, so all groups start together.
        for (int i = 1; i < groups; ++i)
            list.push_back(list.front().Clone());
    } else {
        for (int i = 0; i < groups; ++i)
            list.push_back(GenerateSubWave(n, i, available));
    }
    wave.subWaveList = std::move(list);

    const int routeCount = static_cast<int>(pathList.size());
    const int start = rng.Range(0, routeCount);
    std::vector<int> used;
    for (SubWave& s : wave.subWaveList) {
        int idx = rng.Range(0.0f, 1.0f) > 0.75f ? start + 1 : start;
        while (idx >= routeCount)
            idx -= routeCount;
        // While some route is still unused, a group that drew a taken one moves on by one place;
        // with 3 routes, index 2 wraps to 0.
        if (utiliseAllPath && static_cast<int>(used.size()) < routeCount &&
            std::find(used.begin(), used.end(), idx) != used.end()) {
            idx = idx + 1 >= routeCount ? 0 : idx + 1;
        }
        s.path = pathList[static_cast<size_t>(idx)];
        if (std::find(used.begin(), used.end(), idx) == used.end())
            used.push_back(idx);
    }

    if (similarSubWave) {
        // Integer division: 10 creeps in 3 groups give 3 each.
        for (SubWave& s : wave.subWaveList)
            s.count = total / static_cast<int>(wave.subWaveList.size());
    } else if (total >= 1 && !wave.subWaveList.empty()) {
        int remaining = total;
        // The first pass gives each group one creep, later passes add 0 to 2 until the total is
        // spent: 5 creeps in 2 groups start as 1 and 1 with 3 left.
        while (remaining >= 1) {
            for (SubWave& s : wave.subWaveList) {
                if (remaining < 1)
                    break;
                if (s.count == 0) {
                    s.count = 1;
                    remaining -= 1;
                } else {
                    const int k = std::min(rng.Range(0, 3), remaining);
                    s.count += k;
                    remaining -= k;
                }
            }
        }
    }

    wave.duration = wave.CalculateSpawnDuration() + rng.Range(waveSpacingTimeMin, waveSpacingTimeMax);
    float travel = 0.0f;
    for (const SubWave& s : wave.subWaveList) {
        const PathTD* p = s.path.Get();
        const float length = p ? p->GetPathDistance(1) : 0.0f;
        if (s.overrideMoveSpd > 0.0f)
            travel = std::max(travel, length / s.overrideMoveSpd);
    }
    // Length 12 at speed 3 is 4 seconds of travel, of which 2 to 3.2 are added.
    wave.duration += travel * rng.Range(0.5f, 0.8f);

    for (const ProceduralVariable& r : rscSettingList)
        wave.rscGainList.push_back(static_cast<int>(r.GetValueAtWave(n)));
    return wave;
}

SubWave WaveGenerator::GenerateSubWave(int waveID, int subWaveID,
                                       const std::vector<const ProceduralUnitSetting*>& availableUnitList) const {
    Random& rng = Rng();
    SubWave s;
    s.count = 0;
    if (availableUnitList.empty()) {
        // No creep types at all: the group has no template, which the spawner reports.
        s.delay = 0.0f;
        return s;
    }
    const ProceduralUnitSetting& setting =
        *availableUnitList[static_cast<size_t>(rng.Range(0, static_cast<int>(availableUnitList.size())))];
    s.unit = setting.unit;
    s.overrideHP = setting.HP.GetValueAtWave(waveID);
    s.overrideShield = setting.shield.GetValueAtWave(waveID);
    s.overrideMoveSpd = setting.speed.GetValueAtWave(waveID);
    s.interval = std::max(0.25f, setting.interval.GetValueAtWave(waveID));
    // Group 0 starts at once; group 2 waits 2 to 6 seconds.
    s.delay = rng.Range(1.0f, 3.0f) * static_cast<float>(subWaveID);
    return s;
}

} // namespace vh
