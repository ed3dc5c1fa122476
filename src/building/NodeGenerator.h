// Builds the node grid of a walkable platform: one node per build cell, dropped onto the ground by a ray,
// cleared where an obstacle stands, and joined to the neighbours a creep can walk to in a straight line.
#pragma once

#include "building/NodeTD.h"
#include "core/LevelManager.h"

namespace vh {

class Transform;
class World;

class NodeGenerator : public LevelManager {
public:
    bool connectDiagonalNeighbour = false;
    static inline NodeGenerator* instance = nullptr;

    InitOrder GetInitOrder() const override { return InitOrder::NodeGenerator; }
    void Awake() override;
    void Init() override;
    void OnDestroy() override;

    // The scene's generator, creating an object "NodeGenerator" with one when there is none.
    static NodeGenerator& Ensure(World& world);
    static bool ConnectDiagonalNeighbour() { return instance && instance->connectDiagonalNeighbour; }

    // The grid over the platform's cells, `gridSize` the build cell edge.
    static NodeGraphPtr GenerateNode(World& world, const Transform& platform, float gridSize, float heightOffset);
};

} // namespace vh
