// A level with an object pool, and helpers that make towers and creeps with one stat block.
#pragma once

#include "core/ObjectPoolManager.h"
#include "support/GameWorld.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

#include <functional>
#include <gtest/gtest.h>

namespace vh::test {

struct UnitFixture : ::testing::Test {
    GameWorld g;

    void SetUp() override {
        g.world.CreateScene("Level");
        ObjectPoolManager::Init();
    }

    // Built dormant so the fields are authored before the unit's creation step, like a loaded template.
    template <typename T> T* Make(const char* name, UnitStat stat = {}, const std::function<void(T&)>& author = {}) {
        SceneObject* o = g.world.CreateObject(name, nullptr, Creation::Dormant);
        T* unit = o->AddComponent<T>();
        unit->stats = {stat};
        if (author)
            author(*unit);
        g.world.Wake(*o);
        unit->Init();
        return unit;
    }
    UnitCreep* Creep(const std::function<void(UnitCreep&)>& author = {}) {
        return Make<UnitCreep>("creep", UnitStat{}, author);
    }
    UnitTower* Tower(UnitStat stat, const std::function<void(UnitTower&)>& author = {}) {
        return Make<UnitTower>("tower", stat, author);
    }
    void Run(float seconds) { g.Run(seconds); }
};

// A stat block that always hits for exactly `damage`, with nothing else.
inline UnitStat Hitting(float damage) {
    UnitStat s;
    s.damageMin = s.damageMax = damage;
    s.hit = 1.0f;
    return s;
}

} // namespace vh::test
