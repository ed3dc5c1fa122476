// Wave starts by mode, sub-wave spawning, per-wave counting, clearing rewards and victory.
#include "waves/SpawnManager.h"

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ObjectPoolManager.h"
#include "core/ResourceManager.h"
#include "core/RunState.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "powers/PerkManager.h"
#include "units/UnitCreep.h"
#include "waves/AbilityEnergy.h"
#include "waves/PathTD.h"

#include <algorithm>
#include <string>

namespace vh {

namespace {
// Starts waves, spawns their creeps and counts them until each wave is cleared and rewarded.
// Static entry points forward to the one instance; _Spawn, the timer routine or a cleared field
// then lead to SpawnWaveFinite, which starts one SpawnSubWave routine per group. Creeps that leave
// come back through OnUnitCleared, which lowers the counts and may call ClearWave. The spawning
// flag spans a wave from its start until its last group is done, and holds back the next one. An
// infinite game generates its waves one ahead and drops them once cleared.
constexpr const char* kNoRoute = "SpawnManager: the level has no route (no PathTD in the scene), so no wave can spawn";
} // namespace

void SpawnManager::Awake() {
    instance = this;
}

// The check matters when a newer manager has already taken over: destroying the old one must not
// clear the pointer to the new one.
void SpawnManager::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void SpawnManager::Start() {
    if (!defaultPath) {
        Log::Info("DefaultPath on SpawnManager not assigned, auto search for one", this);
        std::vector<PathTD*> routes = world().FindObjectsOfType<PathTD>();
        if (!routes.empty())
            defaultPath = routes.front();
    }
    // Without any route every wave would wait forever; say so once, at the start.
    if (!defaultPath)
        Log::Error(kNoRoute, this);
    if (spawnLimit == _SpawnLimit::Infinite || procedurallyGenerateWave) {
        waveGenerator.Init();
        // With no routes of its own the generator gets the default one, and this has to happen
        // before the first Generate call below.
        if (waveGenerator.pathList.empty() && defaultPath)
            waveGenerator.pathList.push_back(defaultPath);
    }
    if (spawnLimit == _SpawnLimit::Finite && procedurallyGenerateWave) {
        for (size_t i = 0; i < waveList.size(); ++i) {
            // Where the generator yields nothing, the wave already in the list stays.
            if (std::optional<Wave> w = waveGenerator.Generate(static_cast<int>(i)))
                waveList[i] = std::move(*w);
        }
    }
    if (spawnLimit == _SpawnLimit::Infinite) {
        // An infinite game holds in waveList just the waves that have started and are not yet
        // cleared. Wave 0 is generated now but waits in nextGenerated_.
        waveList.clear();
        GenerateNext(0);
    }
    if (spawnLimit == _SpawnLimit::Finite) {
        // In a finite list the ID equals the index, and FindWave relies on this to look a wave up
        // directly.
        for (size_t i = 0; i < waveList.size(); ++i)
            waveList[i].waveID = static_cast<int>(i);
    }
    if (autoStart)
        StartRoutine(AutoStartRoutine());
}

// Keeping one wave ready in advance is what lets NextWave and the preview show it before it
// starts.
void SpawnManager::GenerateNext(int waveID) {
    nextGenerated_ = waveGenerator.Generate(waveID);
}

const Wave* SpawnManager::NextWave() const {
    if (spawnLimit == _SpawnLimit::Infinite)
        return nextGenerated_ ? &*nextGenerated_ : nullptr;
    const int next = currentWaveID + 1;
    return next >= 0 && next < WaveCount() ? &waveList[static_cast<size_t>(next)] : nullptr;
}

// currentWaveID counts from 0 and the shown number from 1, so the next wave is currentWaveID + 2:
// while wave ID 0 runs, the answer is 2. Zero means that there is no next wave.
int SpawnManager::GetNextWavePreviewNumber() {
    return instance && instance->NextWave() ? instance->currentWaveID + 2 : 0;
}

WavePreview SpawnManager::GetNextWavePreview() {
    WavePreview preview;
    const Wave* wave = instance ? instance->NextWave() : nullptr;
    if (!wave)
        return preview;
    preview.waveNumber = instance->currentWaveID + 2;
    for (const SubWave& group : wave->subWaveList) {
        SceneObject* unit = group.unit.Get();
        UnitCreep* creep = unit ? unit->GetComponent<UnitCreep>() : nullptr;
        if (!creep || group.count <= 0)
            continue;
        PathTD* route = group.path ? group.path.Get() : instance->defaultPath.Get();
        std::string routeName = route ? route->sceneObject().name : "";
        // Groups are merged when they have the same creep and the same route name. Groups of 5 and
        // 3 such creeps become one entry with count 8, which shows the stats of the first group
        // even if the second overrides them differently.
        auto same = [&](const WavePreviewEntry& e) { return e.creep.Get() == creep && e.routeName == routeName; };
        auto it = std::find_if(preview.entries.begin(), preview.entries.end(), same);
        if (it == preview.entries.end()) {
            WavePreviewEntry e;
            e.creep = creep;
            e.creepName = creep->unitName;
            e.routeName = routeName;
            e.hp = group.overrideHP > 0.0f ? group.overrideHP : creep->defaultHP;
            e.shield = group.overrideShield > 0.0f ? group.overrideShield : creep->defaultShield;
            e.moveSpeed = group.overrideMoveSpd > 0.0f ? group.overrideMoveSpd : creep->moveSpeed;
            preview.entries.push_back(e);
            // push_back may move the entries and invalidate the old iterator, so it is taken anew.
            it = preview.entries.end() - 1;
        }
        it->count += group.count;
    }
    return preview;
}

// --- static entry points ------------------------------------------------------------------------------------

void SpawnManager::Spawn() {
    if (instance)
        instance->_Spawn();
}
int SpawnManager::GetCurrentWaveID() {
    return instance ? instance->currentWaveID : 0;
}
bool SpawnManager::AutoStart() {
    return instance && instance->autoStart;
}
float SpawnManager::GetAutoStartDelay() {
    return instance ? instance->autoStartDelay : 0.0f;
}
int SpawnManager::GetTotalWaveCount() {
    if (!instance || instance->spawnLimit == _SpawnLimit::Infinite)
        return -1;
    return instance->WaveCount();
}
float SpawnManager::GetTimeToNextSpawn() {
    // The answer -1 means that no countdown applies: there is no manager, the mode is not timed,
    // or the last finite wave has started.
    if (!instance || instance->spawnMode != _SpawnMode::Continous)
        return -1.0f;
    if (instance->spawnLimit == _SpawnLimit::Finite && instance->currentWaveID >= instance->WaveCount() - 1)
        return -1.0f;
    return instance->spawnCD;
}
int SpawnManager::GetActiveUnitCount() {
    return instance ? instance->activeUnitCount : 0;
}
bool SpawnManager::IsAllWaveCleared() {
    return instance && instance->_IsAllWaveCleared();
}

// An infinite game never counts as fully cleared, however many waves are done.
bool SpawnManager::_IsAllWaveCleared() const {
    return spawnLimit == _SpawnLimit::Finite && waveClearedCount >= WaveCount();
}

void SpawnManager::OnUnitDestroyed(UnitCreep* unit) {
    if (instance)
        instance->OnUnitCleared(unit);
}

// Both this and OnUnitDestroyed lower the same counters, so a creep may go through only one of
// them. One that is already destroyed is therefore left out here.
void SpawnManager::OnCreepReachDestination(UnitCreep* creep) {
    if (instance && creep && !creep->IsDestroyed())
        instance->OnUnitCleared(creep);
}

int SpawnManager::AddDestroyedSpawn(UnitCreep* unit) {
    return instance ? instance->_AddDestroyedSpawn(unit) : 0;
}

// --- starting waves -----------------------------------------------------------------------------------------

void SpawnManager::_Spawn() {
    if (GameControl::IsGameOver())
        return;
    if (!defaultPath) {
        Log::Error(kNoRoute, this);
        return;
    }
    // A negative ID means that no wave has started yet. This first start skips the permission
    // checks below and also starts the game.
    if (currentWaveID < 0) {
        if (spawnMode == _SpawnMode::Continous)
            StartRoutine(ContinousSpawnRoutine());
        else
            SpawnWaveFinite();
        GameControl::StartGame();
        return;
    }
    bool allowed = false;
    if (spawnMode == _SpawnMode::Round) {
        if (spawnLimit == _SpawnLimit::Infinite) {
            // ClearWave removes finished waves from an infinite list, so an empty list means that
            // the previous round has been cleared.
            allowed = waveList.empty();
        } else {
            const Wave* current = currentWaveID < WaveCount() ? &waveList[static_cast<size_t>(currentWaveID)] : nullptr;
            allowed = current && current->cleared;
        }
    } else {
        allowed = allowSkip;
    }
    // A call while a wave is still spawning changes nothing (the timer keeps running), and a finite list
    // whose last wave has started has nothing more to start.
    if (spawning || (spawnLimit == _SpawnLimit::Finite && currentWaveID >= WaveCount() - 1))
        allowed = false;
    // The returned duration restarts the countdown, so skipping ahead gives the new wave its full
    // time.
    if (allowed)
        spawnCD = SpawnWaveFinite();
}

Routine SpawnManager::AutoStartRoutine() {
    while (true) {
        if (IsSpawningStarted())
            co_return;
        if (autoStartDelay > 0.0f) {
            autoStartDelay -= world().time.deltaTime;
            // Mirrored into spawnCD so that GetTimeToNextSpawn can report the opening countdown
            // too.
            spawnCD = autoStartDelay;
        } else {
            _Spawn();
            co_return;
        }
        co_await NextFrame();
    }
}

// Timed mode: counts spawnCD down by frame time, starts a wave and takes its duration as the next
// countdown. If a wave is still spawning then, SpawnWaveFinite returns 0 and the attempt is
// repeated on the next frame.
Routine SpawnManager::ContinousSpawnRoutine() {
    while (true) {
        while (spawnCD > 0.0f) {
            spawnCD -= world().time.deltaTime;
            co_await NextFrame();
        }
        if (GameControl::IsGameOver())
            co_return;
        spawnCD = SpawnWaveFinite();
        // With 3 waves the IDs run from 0 to 2. The fourth start moves currentWaveID to 3 without
        // spawning, and that ends the routine.
        if (spawnLimit == _SpawnLimit::Finite && currentWaveID >= WaveCount())
            co_return;
        co_await NextFrame();
    }
}

// Starts the next wave in any mode and limit and returns its duration in seconds, or 0 if none was
// started.
float SpawnManager::SpawnWaveFinite() {
    if (spawning)
        return 0.0f;
    spawning = true;
    ++currentWaveID;
    if (spawnLimit == _SpawnLimit::Finite && currentWaveID >= WaveCount())
        return 0.0f;
    Log::Info(Log::Text(logText_, "spawning wave", currentWaveID + 1), this);
    Kelvo::OnNewWave(currentWaveID + 1);
    Wave* wave = nullptr;
    if (spawnLimit == _SpawnLimit::Infinite) {
        std::optional<Wave> generated = std::move(nextGenerated_);
        nextGenerated_.reset();
        if (!generated) {
            // Only a level without any route gets here, and it was told so at the start.
            --currentWaveID;
            spawning = false;
            return 0.0f;
        }
        generated->waveID = currentWaveID;
        // Growing the list may move the waves in memory, so pointers to waves taken earlier are no
        // longer valid after this.
        waveList.push_back(std::move(*generated));
        wave = &waveList.back();
        GenerateNext(currentWaveID + 1);
    } else {
        wave = &waveList[static_cast<size_t>(currentWaveID)];
    }
    // The countdown is announced only if another wave will follow: with 5 finite waves, for IDs 0
    // to 3.
    if (spawnMode == _SpawnMode::Continous && (spawnLimit == _SpawnLimit::Infinite || currentWaveID < WaveCount() - 1))
        Kelvo::OnSpawnTimer(wave->duration);
    // Copied out now because ClearWave can erase the wave from an infinite list, after which wave
    // must not be read.
    const int id = wave->waveID;
    const float duration = wave->duration;
    const size_t groups = wave->subWaveList.size();
    if (groups == 0) {
        // Nothing to spawn: the wave is done at once, and cleared at once since nobody is left of it.
        wave->spawned = true;
        // Has to be reset before StartNextIfFieldClear, which refuses to start anything while a
        // wave is spawning.
        spawning = false;
        Log::Info(Log::Text(logText_, "wave ", id + 1, " has done spawning"), this);
        if (wave->activeUnitCount == 0)
            ClearWave(*wave);
        StartNextIfFieldClear();
        return duration;
    }
    for (size_t i = 0; i < groups; ++i)
        StartRoutine(SpawnSubWave(id, static_cast<int>(i)));
    return duration;
}

// Runs one group: waits its delay, spawns its creeps at their interval and then reports the group
// as done. The wave is named by ID and looked up again after each wait of the spawn loop, because
// waveList can grow or shrink meanwhile and a kept pointer could dangle.
Routine SpawnManager::SpawnSubWave(int waveID, int subWaveIndex) {
    const auto group = [this, waveID, subWaveIndex]() -> SubWave* {
        Wave* w = FindWave(waveID);
        return w && subWaveIndex < static_cast<int>(w->subWaveList.size())
                   ? &w->subWaveList[static_cast<size_t>(subWaveIndex)]
                   : nullptr;
    };
    // A group without a template is counted as spawned (with the warning) instead of ending the routine, so
    // its wave still completes and the next waves can start.
    SubWave* sw = group();
    if (!sw || !sw->unit) {
        Log::Warning("No creep prefab has been assigned to sub-wave", this);
    } else {
        co_await WaitSeconds(sw->delay);
        sw = group();
        // The group's own route wins over the default one.
        PathTD* route = sw && sw->path ? sw->path.Get() : defaultPath.Get();
        if (!sw || !route) {
            Log::Warning("no route for sub-wave", this);
        } else {
            const Vector3 pos = route->GetSpawnPoint();
            const Quaternion rot = route->GetSpawnDirection();
            if (!sw->unitC && sw->unit)
                sw->unitC = sw->unit->GetComponent<UnitCreep>();
            int spawnCount = 0;
            while (sw && spawnCount < sw->count) {
                if (!sw->unit || !sw->unitC) {
                    Log::Warning("no creep has been assigned to subwave", this);
                    break;
                }
                SceneObject* obj = ObjectPoolManager::Spawn(sw->unit.Get(), pos, rot);
                UnitCreep* creep = obj ? obj->GetComponent<UnitCreep>() : nullptr;
                if (!creep) {
                    Log::Warning("no creep has been assigned to subwave", this);
                    break;
                }
                const UnitCreep& tpl = *sw->unitC.Get();
                // Each stat is written either way, from the override if it is above 0 and else
                // from the template. A creep from the pool may still carry the values of an
                // earlier use.
                creep->defaultHP = sw->overrideHP > 0.0f ? sw->overrideHP : tpl.defaultHP;
                creep->defaultShield = sw->overrideShield > 0.0f ? sw->overrideShield : tpl.defaultShield;
                creep->moveSpeed = sw->overrideMoveSpd > 0.0f ? sw->overrideMoveSpd : tpl.moveSpeed;
                creep->Init(route, totalSpawnCount, waveID, nullptr);
                Log::Info(
                    Log::Text(logText_, obj->name, "-", route->sceneObject().name, "-", totalSpawnCount, "-", waveID),
                    this);
                ++activeUnitCount;
                ++totalSpawnCount;
                ++RunState::Of(world()).creepsSpawnedCounter;
                if (Wave* w = FindWave(waveID))
                    ++w->activeUnitCount;
                ++spawnCount;
                // There is no wait after the last creep. With delay 2, count 3 and interval 1,
                // creeps come at about 2, 3 and 4 seconds and the group is done at 4.
                if (spawnCount < sw->count) {
                    co_await WaitSeconds(sw->interval);
                    sw = group();
                }
            }
        }
    }

    // Groups that broke off with a warning arrive here as well and are counted, so that the wave
    // can still finish.
    Wave* wave = FindWave(waveID);
    if (!wave)
        co_return;
    ++wave->subWaveSpawnedCount;
    // Groups run side by side; just the one that finishes last goes on to close the spawning of
    // the wave.
    if (wave->subWaveSpawnedCount < static_cast<int>(wave->subWaveList.size()))
        co_return;
    wave->spawned = true;
    // Cleared before the calls below, since StartNextIfFieldClear checks it.
    spawning = false;
    Log::Info(Log::Text(logText_, "wave ", waveID + 1, " has done spawning"), this);
    // Its creeps may all be gone already (or it had none): then it is cleared now, as no later report
    // would clear it.
    if (wave->activeUnitCount == 0 && !wave->cleared) {
        ClearWave(*wave);
        StartNextIfFieldClear();
    }
    co_await WaitSeconds(0.5f);
    // Read after the wait, when a newer wave may already be running. With 5 finite waves the last
    // ID that still has a successor is 3, which is WaveCount() - 2.
    const bool another = spawnLimit == _SpawnLimit::Infinite || currentWaveID <= WaveCount() - 2;
    if (allowSkip && (spawnMode == _SpawnMode::Continous || spawnMode == _SpawnMode::WaveCleared) && another)
        Kelvo::OnEnableSpawn();
}

// --- counting and clearing ----------------------------------------------------------------------------------

Wave* SpawnManager::FindWave(int waveID) {
    if (spawnLimit == _SpawnLimit::Finite)
        return waveID >= 0 && waveID < WaveCount() ? &waveList[static_cast<size_t>(waveID)] : nullptr;
    // Cleared waves are gone from an infinite list, so the index no longer equals the ID: once
    // wave 0 is removed, wave 2 sits at index 1. Null is returned for a wave that has been
    // dropped.
    for (Wave& w : waveList) {
        if (w.waveID == waveID)
            return &w;
    }
    return nullptr;
}

void SpawnManager::OnUnitCleared(UnitCreep* creep) {
    if (GameControl::IsGameOver() || !creep)
        return;
    // Counted over the whole field, across waves, while the count below belongs to the creep's own
    // wave. Both went up by one when the creep was spawned.
    --activeUnitCount;
    Wave* wave = FindWave(creep->waveID);
    if (!wave) {
        Log::Info("error!", this);
        return;
    }
    --wave->activeUnitCount;
    // A count of 0 is not enough: early creeps can be gone before the next one is spawned, so the
    // wave must also have finished spawning. The cleared flag keeps the rewards from being given
    // twice.
    if (wave->spawned && wave->activeUnitCount == 0 && !wave->cleared)
        ClearWave(*wave);
    // wave must not be used from here on, as ClearWave may have erased it.
    StartNextIfFieldClear();
}

// Marks the wave first, then announces it and pays out resources, life and energy, each together
// with its perk bonus. What follows depends on the mode: victory if this was the last finite wave,
// or permission to start the next round.
void SpawnManager::ClearWave(Wave& wave) {
    wave.cleared = true;
    ++waveClearedCount;
    // Kept as a copy because wave refers into waveList; the erase below destroys it, and the
    // comparison must not read a moving element.
    const int id = wave.waveID;
    Kelvo::OnWaveCleared(id);
    Log::Info(Log::Text(logText_, "wave", id + 1, " is cleared"), this);
    ResourceManager::GainResource(wave.rscGainList, &PerkManager::GetRscWaveCleared(), true);
    GameControl::GainLife(wave.lifeGain + PerkManager::GetLifeWaveClearedModifier());
    AbilityEnergy::GainEnergy(static_cast<float>(wave.energyGain) + PerkManager::GetEnergyWaveClearedModifier());
    if (spawnLimit == _SpawnLimit::Infinite)
        std::erase_if(waveList, [id](const Wave& w) { return w.waveID == id; });
    if (_IsAllWaveCleared())
        GameControl::GameOver(true);
    else if (spawnMode == _SpawnMode::Round)
        Kelvo::OnEnableSpawn();
}

// In WaveCleared mode the next wave starts once no creep of any wave is left and nothing is
// spawning. The test for all waves cleared stops it from starting another after the last one.
void SpawnManager::StartNextIfFieldClear() {
    if (spawnMode == _SpawnMode::WaveCleared && !GameControl::IsGameOver() && !_IsAllWaveCleared() &&
        activeUnitCount == 0 && !spawning)
        SpawnWaveFinite();
}

// Adds one more creep to the field and to the wave whose ID the given unit carries, so that the
// wave is not cleared while that creep lives. It must be called before the wave's last counted
// creep is reported gone, or the wave would be cleared already.
int SpawnManager::_AddDestroyedSpawn(UnitCreep* unit) {
    ++activeUnitCount;
    if (Wave* w = unit ? FindWave(unit->waveID) : nullptr)
        ++w->activeUnitCount;
    ++totalSpawnCount;
    ++RunState::Of(world()).creepsSpawnedCounter;
    return totalSpawnCount;
}

} // namespace vh
