// The object pool: pre-fill, reuse, timed and delayed returns, the cap, foreign objects.
#include "core/ObjectPoolManager.h"

#include "platform/Log.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::GameWorld;

// Gives each test a new world with a scene, a pool manager and an inactive template, then spawns
// and returns copies and reads the pool's active and inactive lists. The scene is created before
// Init because the manager goes away with it, as the last test shows. Timed and delayed returns
// come due as the world is stepped, so a test controls them by running frames. PoolOf finds a pool
// by its template's address and throws if there is none, which fails the test.
struct PoolFixture : ::testing::Test {
    GameWorld g;
    SceneObject* prefab = nullptr;
    void SetUp() override {
        g.world.CreateScene("Level");
        ObjectPoolManager::Init();
        prefab = g.world.CreateObject("Shot");
        prefab->SetActive(false);
    }
    Pool& PoolOf(SceneObject* p) {
        for (Pool& pool : ObjectPoolManager::instance->poolList) {
            if (pool.prefab.Get() == p)
                return pool;
        }
        throw std::runtime_error("no pool");
    }
};

TEST_F(PoolFixture, FirstSpawnMakesAPoolOfTwoAndHandsOutOne) {
    SceneObject* a = ObjectPoolManager::Spawn(prefab, {1, 2, 3}, Quaternion::identity(), -1);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, prefab);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_TRUE(a->transform().position() == Vector3(1, 2, 3));
    EXPECT_EQ(PoolOf(prefab).inactiveList.size(), 1u);
    EXPECT_EQ(PoolOf(prefab).activeList.size(), 1u);
}

TEST_F(PoolFixture, InstancesMadeBeyondThePreFillAreActiveToo) {
    // The template itself is inactive; the third spawn has to make a new copy of it.
    std::vector<SceneObject*> spawned;
    for (int i = 0; i < 4; ++i)
        spawned.push_back(ObjectPoolManager::Spawn(prefab, {}, Quaternion::identity(), -1));
    for (SceneObject* o : spawned)
        EXPECT_TRUE(o->activeInHierarchy());
    EXPECT_EQ(PoolOf(prefab).activeList.size(), 4u);
}

TEST_F(PoolFixture, ReturnedInstanceIsHandedOutAgain) {
    SceneObject* a = ObjectPoolManager::Spawn(prefab, {}, Quaternion::identity(), -1);
    // This takes the second of the two pre-filled copies, so once the first is returned it is the
    // only one waiting and the next spawn has to pick it.
    SceneObject* b = ObjectPoolManager::Spawn(prefab, {}, Quaternion::identity(), -1);
    ObjectPoolManager::Unspawn(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), ObjectPoolManager::GetOPMTransform());
    SceneObject* c = ObjectPoolManager::Spawn(prefab, {4, 0, 0}, Quaternion::identity(), -1);
    EXPECT_EQ(c, a) << "the instance returned longest ago comes back first";
    EXPECT_EQ(c->transform().parent(), nullptr);
    EXPECT_NE(b, a);
    ObjectPoolManager::Unspawn(c);
    // A duplicate entry in the inactive list would let two later spawns hand out the same object.
    ObjectPoolManager::Unspawn(c);
    EXPECT_EQ(PoolOf(prefab).inactiveList.size(), 1u) << "a second return changes nothing";
}

TEST_F(PoolFixture, TimedSpawnReturnsItselfAfterItsDuration) {
    SceneObject* timed = ObjectPoolManager::Spawn(prefab, {}, Quaternion::identity(), 1.5f);
    SceneObject* kept = ObjectPoolManager::Spawn(prefab, {}, Quaternion::identity(), -1);
    // The checks fall at 1.45 s and 1.55 s, on either side of the 1.5 s duration, which leaves
    // room for it not ending exactly on a frame.
    g.Run(1.45f);
    EXPECT_TRUE(timed->activeSelf());
    g.Run(0.1f);
    EXPECT_FALSE(timed->activeSelf());
    g.Run(10.0f);
    EXPECT_TRUE(kept->activeSelf());
}

TEST_F(PoolFixture, DelayedReturnWaitsAtLeastAFrameEvenForZero) {
    SceneObject* a = ObjectPoolManager::Spawn(prefab, {}, Quaternion::identity(), -1);
    ObjectPoolManager::Unspawn(a, 0.0f);
    EXPECT_TRUE(a->activeSelf());
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_FALSE(a->activeSelf());
}

TEST_F(PoolFixture, PreFillRespectsTheCap) {
    ObjectPoolManager::New(prefab, 4);
    EXPECT_EQ(PoolOf(prefab).inactiveList.size(), 4u);
    // A request over the cap is refused whole, not cut down to the cap, so the pool stays at 4.
    ObjectPoolManager::New(prefab, 1500);
    EXPECT_EQ(PoolOf(prefab).inactiveList.size(), 4u);
    ObjectPoolManager::New(prefab, 10);
    EXPECT_EQ(PoolOf(prefab).inactiveList.size(), 10u) << "six more";
}

TEST_F(PoolFixture, ReturningAForeignObjectDestroysItAndSpawningNothingLogs) {
    SceneObject* stranger = g.world.CreateObject("stranger");
    // The handle is what gets tested after the step, because a raw pointer can't tell that its
    // object is gone.
    Ref<SceneObject> handle(stranger);
    ObjectPoolManager::Unspawn(stranger);
    g.world.StepFrame(1.0 / 60.0);
    EXPECT_FALSE(handle);
    LogCapture log;
    EXPECT_EQ(ObjectPoolManager::Spawn(static_cast<SceneObject*>(nullptr), {}, Quaternion::identity(), -1), nullptr);
    EXPECT_TRUE(log.Contains("NullReferenceException: obj unspecified"));
}

TEST_F(PoolFixture, InitMakesANewManagerOnlyWhenTheOldOneIsGone) {
    ObjectPoolManager* first = ObjectPoolManager::instance;
    ObjectPoolManager::Init();
    EXPECT_EQ(ObjectPoolManager::instance, first);
    g.world.UnloadScene(*g.world.activeScene());
    EXPECT_EQ(ObjectPoolManager::instance, nullptr);
    g.world.CreateScene("Next");
    ObjectPoolManager::Init();
    // The new manager is not compared with the first: the old object is gone and its address may
    // be used again.
    ASSERT_NE(ObjectPoolManager::instance, nullptr);
    EXPECT_EQ(ObjectPoolManager::instance->sceneObject().name, "ObjectPoolManager");
}

} // namespace
} // namespace vh
