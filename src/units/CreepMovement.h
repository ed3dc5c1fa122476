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
    CreepMovement();
    static CreepMovement& Get(World& world);

    // A creep is in the loop while it is enabled on an active object; it is stepped only while the frame's
    // hooks would run on it. Creeps are stepped in the order they entered.
    void Add(UnitCreep& creep);
    void Remove(UnitCreep& creep);
    int count() const { return live_; }

    void OnFixedMove(World& world) override;

    // On (the default), the straight steps of up to kLanes creeps in a row are worked out side by side, to the
    // same bits; off, every creep takes its whole step in turn.
    void SetSideBySide(bool on) { sideBySide_ = on; }
    // Moves made side by side so far.
    long sideBySideMoves() const { return sideBySideMoves_; }

    static constexpr int kLanes = 8;

private:
    struct Mover {
        UnitCreep* creep;
        Transform* transform;
        SceneObject* object;
    };
    void Squeeze();
    // Whether this step's move of `c` is a plain straight one: on towards the same point it faces (or a creep
    // that does not turn), not arriving, a root. If so it waits in the next lane with what StepTowards would
    // work with: where it stands, goal - position, the squared distance as Vector3::Distance sums it, the step.
    bool QueueStraightStep(UnitCreep& c, Transform& t, float dt);
    // Moves the creeps waiting in the lanes, in the order they came.
    void MoveLanes();

    // What the waiting straight steps need, one array per quantity.
    struct Lanes {
        // Whole groups of four are worked out; the lanes past the last creep hold old or zero values whose
        // results are never used.
        alignas(16) float fromX[kLanes] = {}, fromY[kLanes] = {}, fromZ[kLanes] = {};
        alignas(16) float toX[kLanes] = {}, toY[kLanes] = {}, toZ[kLanes] = {};
        alignas(16) float sq[kLanes] = {}, step[kLanes] = {};
        UnitCreep* creep[kLanes] = {};
        Transform* transform[kLanes] = {};
        int count = 0;
    };
    Lanes lanes_;
    float arriveSq_;
    bool sideBySide_ = true;
    long sideBySideMoves_ = 0;

    // Holes where creeps left, squeezed out between passes.
    std::vector<Mover> movers_;
    int live_ = 0;
    bool walking_ = false;
};

} // namespace vh
