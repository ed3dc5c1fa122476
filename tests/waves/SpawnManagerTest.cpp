// The spawner: wave timing per mode, sub-wave timing, overrides, counting, clearing, victory, endless waves.
#include "WaveFixture.h"
#include "platform/Log.h"
#include "waves/AbilityEnergy.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Runs a SpawnManager frame by frame in a simulated world and checks what it reports through Kelvo
// events, its counters and the log. SetUp first puts a GameControl, a route and a dormant creep
// template in place; a test then builds waves with Group and MakeWave, hands them to Spawner,
// starts one with SpawnManager::Spawn and advances time with Play. Events fill waveStarts and
// timers, while Play fills spawnTimes. KillAll empties the field so that clearing, rewards and
// victory can be observed. The route has to exist before Spawner runs, because the manager looks
// for a default path as the level starts.
struct SpawnFixture : test::WaveFixture {
    GameControl* control = nullptr;
    PathTD* route = nullptr;
    UnitCreep* tpl = nullptr;
    std::vector<float> waveStarts;
    std::vector<float> spawnTimes;
    std::vector<float> timers;
    // Both subscriptions capture this, so the tokens live in the fixture beside the vectors the
    // callbacks write to.
    EventToken newWave, timer;

    void SetUp() override {
        WaveFixture::SetUp();
        SceneObject* gc = g.world.CreateObject("GameControl", nullptr, Creation::Dormant);
        control = gc->AddComponent<GameControl>();
        control->playerLife = 100;
        g.world.Wake(*gc);
        // A long route: creeps stay on the field unless a test removes them.
        route = Straight({{0, 0, 0}, {1000, 0, 0}});
        // The override test tells creeps apart by these values, so 10 and 1 must stay different
        // from its overrides of 250 and 4.
        tpl = Template([](UnitCreep& u) {
            u.defaultHP = 10;
            u.moveSpeed = 1;
        });
        newWave = Kelvo::onNewWaveE.Subscribe([this](int) { waveStarts.push_back(g.world.time.time); });
        timer = Kelvo::onSpawnTimerE.Subscribe([this](float t) { timers.push_back(t); });
    }

    Wave MakeWave(std::vector<SubWave> groups, float duration = 10.0f) {
        Wave w;
        w.subWaveList = std::move(groups);
        w.duration = duration;
        return w;
    }
    SubWave Group(int count, float interval, float delay = 0.0f) {
        SubWave s;
        // The group's path stays unset, so its creeps take the default route that the manager
        // finds at level start.
        s.unit = &tpl->sceneObject();
        s.count = count;
        s.interval = interval;
        s.delay = delay;
        return s;
    }
    SpawnManager* Spawner(std::vector<Wave> waves, const std::function<void(SpawnManager&)>& author = {}) {
        SceneObject* o = g.world.CreateObject("SpawnManager", nullptr, Creation::Dormant);
        SpawnManager* s = o->AddComponent<SpawnManager>();
        s->waveList = std::move(waves);
        // The changes are made while the object is still dormant, so the mode, limit and generator
        // rules are in place before the manager wakes and runs its first frame.
        if (author)
            author(*s);
        g.world.Wake(*o);
        g.world.RunFrames(1); // its first frame: level start
        return s;
    }
    // Runs frame by frame, noting the game time of every new creep.
    void Play(SpawnManager* s, float seconds) {
        // Adding 0.5 rounds to the nearest frame, since truncation alone could lose one to float
        // error: 1.1 s becomes 66 frames.
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            // The counter is compared around a single frame, so two creeps spawned in the same
            // frame get two entries with the same time. A creep spawned outside Play, for instance
            // during the Spawn call itself, gets no entry.
            const int before = s->totalSpawnCount;
            g.world.RunFrames(1);
            for (int k = before; k < s->totalSpawnCount; ++k)
                spawnTimes.push_back(g.world.time.time);
        }
    }
    std::vector<UnitCreep*> Alive() {
        std::vector<UnitCreep*> out;
        for (UnitCreep* c : g.world.FindObjectsOfType<UnitCreep>()) {
            // Templates never enter play, so they have no instance number.
            if (c->instanceID >= 0 && c->sceneObject().activeSelf() && !c->IsDestroyed())
                out.push_back(c);
        }
        return out;
    }
    // Alive returns a finished list before the first kill, so creeps released by a dying one
    // survive this call. The WaveCleared test depends on that: killing two leaves four.
    void KillAll() {
        for (UnitCreep* c : Alive())
            c->Destroyed();
    }
};

// One frame at the 60 per second that Play assumes. Checks allow two frames because times are only
// seen at frame boundaries.
constexpr float kFrame = 1.0f / 60.0f;

// With a duration of 10 s the waves start at 0, 10 and 20 s. The 25 s played in total also cover
// the last wave's creeps at 20 to 24 s, which gives 3 x 5 = 15 spawned, and none has left the
// field.
TEST_F(SpawnFixture, ContinuousWavesStartEveryDurationAndTheTimerStopsAfterTheLast) {
    SpawnManager* s = Spawner({MakeWave({Group(5, 1.0f)}), MakeWave({Group(5, 1.0f)}), MakeWave({Group(5, 1.0f)})});
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), -1);
    SpawnManager::Spawn();
    EXPECT_TRUE(GameControl::IsGameStarted());
    Play(s, 5.0f);
    EXPECT_NEAR(SpawnManager::GetTimeToNextSpawn(), 5.0f, 2 * kFrame) << "counts down from 10";
    Play(s, 20.0f);
    ASSERT_EQ(waveStarts.size(), 3u);
    EXPECT_NEAR(waveStarts[1] - waveStarts[0], 10.0f, 2 * kFrame);
    EXPECT_NEAR(waveStarts[2] - waveStarts[0], 20.0f, 2 * kFrame);
    EXPECT_EQ(timers, (std::vector<float>{10.0f, 10.0f})) << "no timer for the last wave";
    EXPECT_EQ(SpawnManager::GetTimeToNextSpawn(), -1.0f);
    EXPECT_EQ(SpawnManager::GetTotalWaveCount(), 3);
    EXPECT_EQ(s->totalSpawnCount, 15);
    EXPECT_EQ(SpawnManager::GetActiveUnitCount(), 15);
}

// Sixteen creeps 1 s apart end with the one at 15 s. The duration of 10 s runs out earlier, so the
// second wave starts at 15 s and not at 10 s.
TEST_F(SpawnFixture, AContinuousWaveStillSpawningHoldsTheNextUntilItEnds) {
    SpawnManager* s = Spawner({MakeWave({Group(16, 1.0f)}), MakeWave({Group(1, 1.0f)})});
    SpawnManager::Spawn();
    Play(s, 20.0f);
    ASSERT_EQ(waveStarts.size(), 2u);
    EXPECT_NEAR(waveStarts[1] - waveStarts[0], 15.0f, 2 * kFrame);
}

TEST_F(SpawnFixture, ASubWaveSpawnsAfterItsDelayAtItsInterval) {
    LogCapture log;
    // The first group spawns at 3 + 2 x i seconds, the last at 3 + 2 x 4 = 11 s, which the 12 s of
    // play cover. The 3 s delay also keeps the first creep out of the Spawn call, where Play would
    // not record it.
    SpawnManager* s = Spawner({MakeWave({Group(5, 2.0f, 3.0f), Group(0, 1.0f, 1.0f)})});
    SpawnManager::Spawn();
    const float start = g.world.time.time;
    Play(s, 12.0f);
    ASSERT_EQ(spawnTimes.size(), 5u);
    const float expected[] = {3, 5, 7, 9, 11};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(spawnTimes[static_cast<size_t>(i)] - start, expected[i], 2 * kFrame) << i;
    // subWaveSpawnedCount counts finished groups, not creeps: the group of five and the empty one
    // make 2.
    EXPECT_EQ(s->waveList[0].subWaveSpawnedCount, 2) << "the empty group finished after its delay";
    EXPECT_TRUE(s->waveList[0].spawned);
    // Log messages number waves from 1, while wave IDs and waveList start at 0.
    EXPECT_TRUE(log.Contains("spawning wave1"));
    EXPECT_TRUE(log.Contains("Creep-route-0-0"));
    EXPECT_TRUE(log.Contains("Creep-route-4-0"));
    EXPECT_TRUE(log.Contains("wave 1 has done spawning"));
    EXPECT_TRUE(log.Contains("DefaultPath on SpawnManager not assigned, auto search for one"));
}

TEST_F(SpawnFixture, OverridesReplaceTheTemplatesValuesOnEveryPooledCreep) {
    SubWave plain = Group(2, 0.1f);
    SubWave strong = Group(2, 0.1f, 1.0f);
    strong.overrideHP = 250;
    strong.overrideMoveSpd = 4;
    SubWave zero = Group(2, 0.1f, 2.0f);
    zero.overrideHP = 0;
    SubWave negative = Group(2, 0.1f, 3.0f);
    negative.overrideHP = -1;
    // Delays of 0, 1, 2 and 3 s keep the groups apart. The plain pair is killed at 0.5 s, before
    // the strong pair appears at 1 s, so 3 x 2 = 6 creeps are alive at the end.
    SpawnManager* s = Spawner({MakeWave({plain, strong, zero, negative}, 100.0f)});
    SpawnManager::Spawn();
    Play(s, 0.5f);
    KillAll(); // back to the pool, to be reused by the stronger group
    Play(s, 4.0f);
    std::vector<UnitCreep*> alive = Alive();
    ASSERT_EQ(alive.size(), 6u);
    int strongCount = 0;
    for (UnitCreep* c : alive) {
        if (c->defaultHP == 250.0f) {
            ++strongCount;
            // HP is checked as well as defaultHP, because a reused creep must start with full
            // health under the new maximum and not keep what was left from its former life.
            EXPECT_FLOAT_EQ(c->HP, 250.0f);
            EXPECT_FLOAT_EQ(c->moveSpeed, 4.0f);
        } else {
            EXPECT_FLOAT_EQ(c->defaultHP, 10.0f) << "0 and -1 keep the template's HP";
            EXPECT_FLOAT_EQ(c->HP, 10.0f);
            EXPECT_FLOAT_EQ(c->moveSpeed, 1.0f);
        }
    }
    EXPECT_EQ(strongCount, 2);
}

TEST_F(SpawnFixture, WaveClearedModeStartsTheNextWaveWhenTheFieldIsEmptyAndReleasedCreepsKeepItOpen) {
    UnitCreep* small = Template([](UnitCreep&) {}, "Small");
    tpl->spawnUponDestroyed = small;
    tpl->spawnUponDestroyedCount = 2;
    SpawnManager* s = Spawner({MakeWave({Group(2, 0.5f)}), MakeWave({Group(1, 0.5f)}), MakeWave({Group(1, 0.5f)})},
                              [](SpawnManager& m) { m.spawnMode = _SpawnMode::WaveCleared; });
    test::Recorded<int> cleared(Kelvo::onWaveClearedE);
    SpawnManager::Spawn();
    Play(s, 2.0f);
    // There is no countdown in this mode, as the next wave depends on the field and not on time.
    EXPECT_EQ(SpawnManager::GetTimeToNextSpawn(), -1.0f);
    ASSERT_EQ(Alive().size(), 2u);
    KillAll();
    EXPECT_EQ(Alive().size(), 4u) << "each releases two";
    EXPECT_TRUE(cleared.values.empty()) << "the released creeps keep the wave open";
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), 0);
    EXPECT_EQ(SpawnManager::GetActiveUnitCount(), 4);
    // The count is zeroed on the live creeps and not on tpl, so this clear leaves nobody behind
    // while the next wave's creeps still release two. That is why it is done again before the
    // second clear.
    for (UnitCreep* c : Alive())
        c->spawnUponDestroyedCount = 0;
    KillAll();
    EXPECT_EQ(cleared.values, std::vector<int>{0});
    // No frame runs between the kill and this check, so the next wave has to start within the
    // destruction of the last creep.
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), 1) << "the empty field starts the next wave";
    Play(s, 1.0f);
    for (UnitCreep* c : Alive())
        c->spawnUponDestroyedCount = 0;
    KillAll();
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), 2);
}

TEST_F(SpawnFixture, RoundModeWaitsForTheClearAndOffersTheNextWaveExceptAtTheWin) {
    test::Recorded<int> cleared(Kelvo::onWaveClearedE);
    int offers = 0;
    EventToken t = Kelvo::onEnableSpawnE.Subscribe([&] { ++offers; });
    SpawnManager* s = Spawner({MakeWave({Group(1, 1.0f)}), MakeWave({Group(1, 1.0f)})},
                              [](SpawnManager& m) { m.spawnMode = _SpawnMode::Round; });
    SpawnManager::Spawn();
    Play(s, 1.0f);
    // The only creep has spawned by now but is still alive, so this call must be ignored: in Round
    // mode the end of spawning is not enough.
    SpawnManager::Spawn();
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), 0) << "not before the clear";
    KillAll();
    EXPECT_EQ(offers, 1);
    SpawnManager::Spawn();
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), 1);
    Play(s, 1.0f);
    KillAll();
    EXPECT_EQ(offers, 1) << "the winning clear offers nothing";
    EXPECT_TRUE(GameControl::IsGameOver());
    EXPECT_TRUE(GameControl::HasPlayerWon());
}

TEST_F(SpawnFixture, SkippingStartsTheNextContinuousWaveOnlyOnceSpawningIsDone) {
    SpawnManager* s = Spawner({MakeWave({Group(3, 1.0f)}), MakeWave({Group(1, 1.0f)}), MakeWave({Group(1, 1.0f)})},
                              [](SpawnManager& m) { m.allowSkip = true; });
    int offers = 0;
    EventToken t = Kelvo::onEnableSpawnE.Subscribe([&] { ++offers; });
    SpawnManager::Spawn();
    // Creeps are due at 0, 1 and 2 s, so after 1 s the third is still to come and the skip below
    // has no effect.
    Play(s, 1.0f);
    SpawnManager::Spawn();
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), 0) << "still spawning";
    Play(s, 2.0f);
    EXPECT_EQ(offers, 1) << "half a second after spawning ended";
    SpawnManager::Spawn();
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), 1);
    EXPECT_NEAR(SpawnManager::GetTimeToNextSpawn(), 10.0f, 1e-4f) << "the timer restarts";
    // The skip came at about 3 s. Had the first countdown kept running, wave 2 would start 7 s
    // after the skip; staying on wave 1 for 9 s shows that the timer was replaced, and the next
    // 1.1 s take it past 10 s.
    Play(s, 9.0f);
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), 1);
    Play(s, 1.1f);
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), 2);
}

TEST_F(SpawnFixture, ClearingTheLastWavePaysItsRewardsThenWins) {
    std::vector<int> energy;
    // The hook's lambda captures nothing and reaches the test's vector through this static
    // pointer.
    static std::vector<int>* sink = nullptr;
    sink = &energy;
    AbilityEnergy::gainEnergyHook = [](float v) { sink->push_back(static_cast<int>(v)); };
    Wave last = MakeWave({Group(1, 1.0f)});
    // Even a gain of 0 raises onLifeE, which lets the test see where the life reward falls between
    // the clear and the win.
    last.lifeGain = 0;
    last.energyGain = 3;
    std::vector<std::string> order;
    EventToken a = Kelvo::onWaveClearedE.Subscribe([&](int) { order.push_back("cleared"); });
    EventToken b = Kelvo::onLifeE.Subscribe([&](int v) { order.push_back("life " + std::to_string(v)); });
    EventToken c = Kelvo::onGameOverE.Subscribe([&](bool won) { order.push_back(won ? "won" : "lost"); });
    SpawnManager* s = Spawner({last});
    SpawnManager::Spawn();
    Play(s, 0.5f);
    KillAll();
    EXPECT_EQ(order, (std::vector<std::string>{"cleared", "life 0", "won"}))
        << "life is gained with the perk modifier alone";
    EXPECT_EQ(energy, (std::vector<int>{0, 3})) << "the creep's own energy, then the wave's";
    EXPECT_TRUE(SpawnManager::IsAllWaveCleared());
    SpawnManager::Spawn();
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), 0) << "ignored once the game is over";
    // The hook is shared by the whole program and writes into a local vector, so it must be
    // removed before the test returns. Use EXPECT above this line, because a failing ASSERT would
    // return early and leave the hook set.
    AbilityEnergy::gainEnergyHook = nullptr;
}

TEST_F(SpawnFixture, EndlessWavesAreGeneratedCountedAndDroppedWhenCleared) {
    SpawnManager* s = Spawner({}, [&](SpawnManager& m) {
        m.spawnLimit = _SpawnLimit::Infinite;
        m.spawnMode = _SpawnMode::Round;
        m.waveGenerator.unitSettingList.resize(1);
        m.waveGenerator.unitSettingList[0].unit = &tpl->sceneObject();
        // Start and maximum are both 2, and the zero multipliers below remove growth and random
        // spread, so each wave has exactly two creeps.
        m.waveGenerator.unitCount = ProceduralVariable(2.0f, 2.0f);
        m.waveGenerator.unitCount.incMultiplier = 0.0f;
        m.waveGenerator.unitCount.devMultiplier = 0.0f;
    });
    EXPECT_EQ(SpawnManager::GetTotalWaveCount(), -1);
    EXPECT_EQ(s->waveGenerator.pathList.size(), 1u) << "the default route";
    for (int wave = 0; wave < 3; ++wave) {
        SpawnManager::Spawn();
        EXPECT_EQ(SpawnManager::GetCurrentWaveID(), wave);
        SpawnManager::Spawn();
        EXPECT_EQ(SpawnManager::GetCurrentWaveID(), wave) << "not while a generated wave is left";
        Play(s, 20.0f);
        // The list holds just the current wave, so in endless play a wave's ID is not its index:
        // wave 2 also sits at index 0. waveClearedCount keeps the tally after waves are dropped.
        EXPECT_EQ(s->waveList.size(), 1u);
        EXPECT_EQ(static_cast<int>(Alive().size()), 2);
        KillAll();
        EXPECT_TRUE(s->waveList.empty()) << "a cleared endless wave leaves the list";
        EXPECT_FALSE(GameControl::IsGameOver()) << "endless play is never won";
        EXPECT_FALSE(SpawnManager::IsAllWaveCleared());
    }
    EXPECT_EQ(s->waveClearedCount, 3);
}

TEST_F(SpawnFixture, AGroupWithoutATemplateCountsAsSpawnedSoTheLevelGoesOn) {
    SubWave empty = Group(3, 1.0f);
    empty.unit = nullptr;
    LogCapture log;
    // Killing the one real creep clears the first wave and starts the second in the same call.
    // That wave has only the group without a template, so the win follows without another frame.
    SpawnManager* s = Spawner({MakeWave({empty, Group(1, 1.0f)}), MakeWave({empty})},
                              [](SpawnManager& m) { m.spawnMode = _SpawnMode::WaveCleared; });
    SpawnManager::Spawn();
    EXPECT_TRUE(log.Contains("No creep prefab has been assigned to sub-wave"));
    Play(s, 1.0f);
    EXPECT_TRUE(s->waveList[0].spawned);
    KillAll();
    EXPECT_TRUE(GameControl::HasPlayerWon()) << "the second wave, with nothing to spawn, is cleared at once";
}

TEST_F(SpawnFixture, ALevelWithoutARouteSaysSoAtTheStart) {
    g.world.Destroy(&route->sceneObject());
    // This frame lets the route's removal finish before the manager searches for a path.
    g.world.RunFrames(1);
    LogCapture log;
    SpawnManager* s = Spawner({MakeWave({Group(1, 1.0f)})});
    bool named = false;
    // Each record is inspected because the level matters too: the message has to be an error, and
    // LogCapture::Contains is given only text.
    for (const LogRecord& r : log.records)
        named |= r.level == LogLevel::Error && r.message.find("no route") != std::string::npos;
    EXPECT_TRUE(named);
    SpawnManager::Spawn();
    EXPECT_EQ(SpawnManager::GetCurrentWaveID(), -1);
    (void)s;
}

TEST(WaveTest, SpawnDurationAndCloneCopyWhatTheyShould) {
    Wave w;
    // A new wave already holds one default group, so the list is emptied to test the case without
    // groups.
    w.subWaveList.clear();
    EXPECT_EQ(w.CalculateSpawnDuration(), 0.0f);
    SubWave a;
    a.delay = 3;
    a.interval = 2;
    a.count = 5;
    a.overrideValue = {1};
    a.overrideValueMin = {2};
    a.overrideValueMax = {3};
    a.overrideHP = 40;
    SubWave b;
    b.delay = 1;
    b.interval = 4;
    b.count = 2;
    w.subWaveList = {a, b};
    // The longest group decides: a ends at 3 + (5 - 1) x 2 = 11 s and b at 1 + (2 - 1) x 4 = 5 s.
    EXPECT_FLOAT_EQ(w.CalculateSpawnDuration(), 11.0f);
    SubWave c = a.Clone();
    EXPECT_EQ(c.count, 5);
    EXPECT_EQ(c.overrideHP, 40.0f);
    EXPECT_EQ(c.overrideValueMin, std::vector<int>{2});
    EXPECT_EQ(c.overrideValueMax, std::vector<int>{3});
    // Clone carries over the minimum and maximum lists but leaves overrideValue empty.
    EXPECT_TRUE(c.overrideValue.empty());
    EXPECT_EQ(Wave{}.subWaveList.size(), 1u) << "a new wave holds one default group";
}

} // namespace
} // namespace vh
