// Level loading from the progress store goes through the world's scene manager.
#include "platform/store/SceneLevelLoader.h"

#include "platform/assets/ContentFixture.h"
#include "platform/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace vh::test {
namespace {

// Connects the progress store to the scene manager of the fixture's world and follows level
// requests through to the active scene. A sync load is visible when the call returns, while an
// async one needs frames to run first.
class SceneLevelLoaderTest : public ContentTest {};

TEST_F(SceneLevelLoaderTest, SyncAndAsyncLoadsReachTheSceneManager) {
    ScratchFolder folder;
    auto stores = OpenStores(folder / "save.db");
    ASSERT_TRUE(stores);
    LevelProgressStore& progress = stores->levelProgress();
    // Must come before the first LoadLevel, since a store without a loader loads nothing.
    progress.SetLoader(SceneManagerLoader(world));
    progress.LoadLevel("Main", LoadMode::Sync);
    EXPECT_EQ(SceneManager::Get(world).activeSceneName(), "Main");
    progress.LoadLevel("Second", LoadMode::Async);
    EXPECT_EQ(SceneManager::Get(world).activeSceneName(), "Main") << "an async load completes on a later frame";
    // Gives the async load frames in which to finish; until then "Main" stays active.
    world.RunFrames(3);
    EXPECT_EQ(SceneManager::Get(world).activeSceneName(), "Second");
    progress.LoadLevel("No Such Level", LoadMode::Sync);
    EXPECT_EQ(SceneManager::Get(world).activeSceneName(), "Second") << "a missing level leaves the scene running";
    bool warned = false;
    // Looks for one matching warning and does not count records, because the log may hold others.
    for (const LogRecord& r : log.records)
        warned |= r.level == LogLevel::Warning && r.message.find("No Such Level") != std::string::npos;
    EXPECT_TRUE(warned) << "the failed load is logged with the scene's name";
}

} // namespace
} // namespace vh::test
