// The coming-wave preview: it lists exactly what the next wave start spawns, for authored and generated
// waves, grouped by creep type and route.
#include "WaveFixture.h"

#include <gtest/gtest.h>
#include <map>

namespace vh {
namespace {

// Each test builds a spawner from authored waves or generator settings, reads the preview, starts
// the wave and compares two maps keyed by creep name and route name. Listed makes its map from the
// preview's entries and Spawned makes its own from the creeps found in the world. The creep count
// has to be read before the wave starts, because creeps numbered from there on are taken as that
// wave's. ClearField then destroys what is left, so the following wave begins with an empty field.
struct PreviewFixture : test::WaveFixture {
    PathTD* north = nullptr;
    PathTD* south = nullptr;
    UnitCreep* runner = nullptr;
    UnitCreep* brute = nullptr;

    void SetUp() override {
        WaveFixture::SetUp();
        // Created dormant so that playerLife is already set when Wake brings the object to life.
        // Spawner below builds its object in the same order.
        SceneObject* gc = g.world.CreateObject("GameControl", nullptr, Creation::Dormant);
        gc->AddComponent<GameControl>()->playerLife = 100;
        g.world.Wake(*gc);
        // The routes are 1000 units long so that even a Runner at speed 4 is still on its way when
        // Spawned counts. A creep that had arrived and gone inactive would be missing from the
        // count.
        north = Straight({{0, 0, 0}, {1000, 0, 0}});
        north->sceneObject().name = "North";
        south = Straight({{0, 0, 10}, {1000, 0, 10}});
        south->sceneObject().name = "South";
        runner = Template([](UnitCreep& u) {
            u.unitName = "Runner";
            u.defaultHP = 10;
            u.moveSpeed = 4;
        });
        brute = Template([](UnitCreep& u) {
            u.unitName = "Brute";
            u.defaultHP = 80;
            u.moveSpeed = 1;
            u.lifeCost = 3;
        });
    }
    // The template is referenced through its scene object. A null route is allowed and leaves the
    // sub-wave without a path of its own.
    SubWave Group(UnitCreep* tpl, int count, PathTD* route) {
        SubWave s;
        s.unit = &tpl->sceneObject();
        s.count = count;
        s.interval = 0.5f;
        s.path = route;
        return s;
    }
    SpawnManager* Spawner(std::vector<Wave> waves, const std::function<void(SpawnManager&)>& author = {}) {
        SceneObject* o = g.world.CreateObject("SpawnManager", nullptr, Creation::Dormant);
        SpawnManager* s = o->AddComponent<SpawnManager>();
        s->waveList = std::move(waves);
        s->defaultPath = north;
        s->spawnMode = _SpawnMode::Round;
        // The callback runs after the defaults, so it can replace any of them, and before Wake, so
        // the spawner starts up with the final settings.
        if (author)
            author(*s);
        g.world.Wake(*o);
        g.world.RunFrames(1);
        return s;
    }
    // What the creeps numbered from `first` on are: (name, route) -> count. Pooled creeps come back with a
    // new number, so the number tells this wave's from an earlier one's.
    std::map<std::pair<std::string, std::string>, int> Spawned(int first) {
        std::map<std::pair<std::string, std::string>, int> out;
        for (UnitCreep* c : g.world.FindObjectsOfType<UnitCreep>()) {
            // If the count stands at 6 after the first wave, creeps 0 to 5 are skipped and 6
            // onwards belong to the second.
            if (c->instanceID < first || !c->sceneObject().activeSelf())
                continue;
            PathTD* route = c->path.Get();
            // A creep without a route is counted under an empty route name rather than dropped, so
            // it would show up as a mismatch.
            out[{c->unitName, route ? route->sceneObject().name : ""}]++;
        }
        return out;
    }
    static std::map<std::pair<std::string, std::string>, int> Listed(const WavePreview& p) {
        std::map<std::pair<std::string, std::string>, int> out;
        // Entries with the same name and route are added up, so a preview that splits them by
        // something else, such as health, still compares equal.
        for (const WavePreviewEntry& e : p.entries)
            out[{e.creepName, e.routeName}] += e.count;
        return out;
    }
    // Objects with a negative number are left out, so ClearField does not touch them.
    std::vector<UnitCreep*> OnField() {
        std::vector<UnitCreep*> out;
        for (UnitCreep* c : g.world.FindObjectsOfType<UnitCreep>())
            if (c->instanceID >= 0)
                out.push_back(c);
        return out;
    }
    void ClearField() {
        for (UnitCreep* c : OnField())
            if (c->sceneObject().activeSelf() && !c->IsDestroyed())
                c->Destroyed();
    }
};

TEST_F(PreviewFixture, AuthoredWavesAreListedByTypeAndRouteAndMatchWhatSpawns) {
    Wave firstWave;
    firstWave.subWaveList = {Group(runner, 3, north), Group(brute, 1, south), Group(runner, 2, north)};
    Wave second;
    second.subWaveList = {Group(brute, 2, nullptr)};
    SubWave overridden = Group(runner, 4, south);
    overridden.overrideHP = 250;
    second.subWaveList.push_back(overridden);
    SpawnManager* s = Spawner({firstWave, second});

    WavePreview p = SpawnManager::GetNextWavePreview();
    EXPECT_EQ(p.waveNumber, 1);
    ASSERT_EQ(p.entries.size(), 2u) << "the two runner groups on the same route make one line";
    EXPECT_EQ(p.entries[0].creepName, "Runner");
    // The runner groups of 3 and 2 on the north route add up to 5.
    EXPECT_EQ(p.entries[0].count, 5);
    EXPECT_EQ(p.entries[1].routeName, "South");
    // This group has no health override, so the Brute template's 80 is expected.
    EXPECT_EQ(p.entries[1].hp, 80.0f);

    for (int wave = 0; wave < 2; ++wave) {
        WavePreview before = SpawnManager::GetNextWavePreview();
        const int first = s->totalSpawnCount;
        SpawnManager::Spawn();
        // The run must outlast the longest group: four creeps at 0.5 s intervals need 1.5 s from
        // first to last.
        g.world.RunFrames(600);
        EXPECT_EQ(Spawned(first), Listed(before)) << "wave " << wave + 1;
        ClearField();
        g.world.RunFrames(1);
    }
    EXPECT_EQ(SpawnManager::GetNextWavePreview().waveNumber, 0) << "nothing comes after the last wave";
}

TEST_F(PreviewFixture, GeneratedWavesAreDrawnAheadSoThePreviewIsWhatSpawns) {
    // The wave list is empty here, so every wave has to come from the generator the callback sets
    // up.
    SpawnManager* s = Spawner({}, [&](SpawnManager& m) {
        m.spawnLimit = _SpawnLimit::Infinite;
        m.waveGenerator.pathList = {north, south};
        m.waveGenerator.unitSettingList.resize(2);
        m.waveGenerator.unitSettingList[0].unit = &runner->sceneObject();
        m.waveGenerator.unitSettingList[1].unit = &brute->sceneObject();
        m.waveGenerator.subWaveCount = ProceduralVariable(3.0f, 4.0f);
    });
    for (int wave = 1; wave <= 4; ++wave) {
        WavePreview before = SpawnManager::GetNextWavePreview();
        EXPECT_EQ(before.waveNumber, wave);
        // An empty preview would equal an empty field, and the comparison below would then prove
        // nothing.
        ASSERT_FALSE(before.entries.empty());
        // The overrides the generator drew are what the preview shows.
        for (const WavePreviewEntry& e : before.entries)
            EXPECT_GE(e.hp, 1.0f);
        // Asking again draws nothing new.
        EXPECT_EQ(Listed(SpawnManager::GetNextWavePreview()), Listed(before));
        const int first = s->totalSpawnCount;
        SpawnManager::Spawn();
        g.world.RunFrames(1200);
        EXPECT_EQ(Spawned(first), Listed(before)) << "wave " << wave;
        ClearField();
        g.world.RunFrames(1);
    }
    // One clear per round shows that each ClearField really ended its wave.
    EXPECT_EQ(s->waveClearedCount, 4);
}

} // namespace
} // namespace vh
