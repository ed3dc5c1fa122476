// A fresh world wired to the game's content; its RunState starts empty with it.
#pragma once

#include "core/GameTypes.h"
#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "core/RunState.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneManager.h"
#include "units/DamageTable.h"

#include <gtest/gtest.h>
#include <string>

namespace vh::test {

struct GameWorld {
    World world;

    explicit GameWorld(uint64_t seed = 1) {
        world.random.Seed(seed);
        Resources::Install(world, GameContentRegistry(), std::string(VH_SOURCE_DIR) + "/content");
    }

    RunState& run() { return RunState::Of(world); }

    void Load(const std::string& scene) {
        auto loaded = SceneManager::Get(world).LoadScene(scene);
        ASSERT_FALSE(loaded.IsError()) << loaded.GetError().message;
    }
    void Run(float seconds, double frame = 1.0 / 60.0) {
        world.RunFrames(static_cast<int>(seconds / frame + 0.5), frame);
    }
};

// Records the values raised by a hub event for as long as it lives.
template <typename T> struct Recorded {
    std::vector<T> values;
    EventToken token;
    template <typename E> explicit Recorded(E& event) : token(event.Subscribe([this](T v) { values.push_back(v); })) {}
};

} // namespace vh::test
