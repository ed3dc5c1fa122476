// A world whose content comes from the test fixture folder, with the test types registered.
#pragma once

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/ContentTestTypes.h" // IWYU pragma: export
#include "platform/assets/Resources.h"
#include "platform/assets/SceneManager.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vh::test {

inline std::filesystem::path FixtureContent() {
    return std::filesystem::path(VH_SOURCE_DIR) / "tests/data/content";
}

class ContentTest : public ::testing::Test {
protected:
    ContentTest() {
        RegisterTestTypes(registry);
        Resources::Install(world, registry, FixtureContent());
        ProbeEvents().clear();
    }

    Resources& resources() { return Resources::Get(world); }
    SceneManager& scenes() { return SceneManager::Get(world); }

    LogCapture log;
    ContentRegistry registry;
    World world;
};

} // namespace vh::test
