// A fresh world with its collision world, and helpers to place colliders in it.
#pragma once

#include "platform/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vh::test {

// Gives each test a new world with one scene and a pointer to its physics, so that tests can place
// colliders and compare what queries return by name.
class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world.CreateScene("Test");
        world.time.fixedDeltaTime = 0.02f;
        physics = &Physics::Get(world);
    }

    template <typename T> T* Place(const std::string& name, Vector3 position, int layer = 0) {
        SceneObject* object = world.CreateObject(name);
        object->layer = layer;
        // Layer and position are set before the collider is added, so it enters the world with
        // both in place.
        object->transform().SetPosition(position);
        return object->AddComponent<T>();
    }

    // Keeps the order given, so comparing names also checks entry order.
    static std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
        std::vector<std::string> names;
        for (Collider* c : colliders)
            names.push_back(c->sceneObject().name);
        return names;
    }

    World world;
    Physics* physics = nullptr;
};

} // namespace vh::test
