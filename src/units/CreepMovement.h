// The walking creeps of a world, stepped in one loop inside each fixed step (after every FixedUpdate) instead
// of one dispatch each: a creep's step reads its unit, its transform and its object, and the loop fetches
// those of the creeps ahead while it works on the current one.
#pragma once

#include "platform/World.h"

#include <cstdint>
#include <vector>

namespace vh {

class SceneObject;
class Transform;
class UnitCreep;

class CreepMovement final : public WorldSystem {
public:
    static CreepMovement& Get(World& world);

    // A creep is in the loop while it is enabled on an active object; it is stepped only while the frame's
    // hooks would run on it. Creeps are stepped in the order they entered.
    void Add(UnitCreep& creep);
    void Remove(UnitCreep& creep);
    int count() const { return live_; }

    void OnFixedMove(World& world) override;

private:
    struct Mover {
        UnitCreep* creep;
        Transform* transform;
        SceneObject* object;
    };
    void Squeeze();

    // Holes where creeps left, squeezed out between passes.
    std::vector<Mover> movers_;
    int live_ = 0;
    bool walking_ = false;
};

} // namespace vh
