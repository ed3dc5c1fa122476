/*
 * Turns a platform's surface into a NodeGraph by probing the physics world, and keeps track of the
 * scene's one active generator. GenerateNode works in three passes that must stay in order: it
 * drops a node per cell onto the ground, closes the nodes that touch an obstacle, then links the
 * open ones. The generator itself only supplies the diagonal setting through the static instance;
 * with no instance set, grids are linked without diagonals.
 */
#include "building/NodeGenerator.h"

#include "core/Kelvo.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"

namespace vh {

void NodeGenerator::Awake() {
    if (!instance)
        instance = this;
}

void NodeGenerator::Init() {
    if (!instance)
        instance = this;
}

// Only the generator that holds the instance clears it, so a duplicate going away leaves the
// active one in place.
void NodeGenerator::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

// Looks at the static instance first, then for a generator in the scene that hasn't claimed it,
// and creates one last. A new component claims the instance in its own Awake or Init, not here.
NodeGenerator& NodeGenerator::Ensure(World& world) {
    if (instance)
        return *instance;
    if (NodeGenerator* found = world.FindObjectOfType<NodeGenerator>()) {
        instance = found;
        return *found;
    }
    SceneObject* obj = world.CreateObject("NodeGenerator");
    return *obj->AddComponent<NodeGenerator>();
}

NodeGraphPtr NodeGenerator::GenerateNode(World& world, const Transform& platform, float g, float heightOffset) {
    auto graph = std::make_shared<NodeGraph>();
    Physics& physics = Physics::Get(world);
    const Vector3 scale = platform.localScale();
    // The cast drops the fraction, so only whole cells get nodes: a scale of 7.5 with g = 2 gives
    // 3 columns and leaves a 1.5 strip at the far edge. A g of zero or less gives no cells, and
    // the empty graph is returned.
    const int columns = g > 0.0f ? static_cast<int>(scale.x / g) : 0;
    const int rows = g > 0.0f ? static_cast<int>(scale.z / g) : 0;
    if (columns <= 0 || rows <= 0)
        return graph;
    graph->columns = columns;
    graph->rows = rows;
    graph->Reserve(columns * rows, ConnectDiagonalNeighbour() ? 8 : 4);

    // A cursor on the platform's corner, turned like the platform, stepping one cell at a time.
    const Quaternion rot = platform.rotation();
    const Vector3 corner = platform.TransformPoint({-0.5f, 0.0f, -0.5f});
    // Steps are only rotated, not passed through TransformPoint, which would also multiply them by
    // the platform's scale.
    const Vector3 stepX = rot * Vector3{g, 0.0f, 0.0f};
    const Vector3 stepZ = rot * Vector3{0.0f, 0.0f, g};
    const Vector3 first = corner + rot * Vector3{g * 0.5f, heightOffset, g * 0.5f};
    const LayerMask groundMask = ~LayerMask::Layer(Kelvo::GetLayerTower());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const Vector3 cursor = first + stepX * static_cast<float>(c) + stepZ * static_cast<float>(r);
            const Vector3 origin = cursor + Vector3{0.0f, 5000.0f, 0.0f};
            RaycastHit hit;
            // A cell with no ground below still gets a node, closed and left at the ray's origin.
            // Skipping it would shift the later IDs and break the row × columns + column rule the
            // linking pass relies on.
            if (physics.Raycast(origin, Vector3::down(), hit, Physics::kInfinity, groundMask))
                graph->AddNode(Vector3{cursor.x, hit.point.y + heightOffset, cursor.z});
            else
                graph->AddNode(origin, false);
        }
    }

    const LayerMask ignoredByObstacles = LayerMask::Layer(Kelvo::GetLayerPlatform()) |
                                         LayerMask::Layer(Kelvo::GetLayerTower()) |
                                         LayerMask::Layer(Kelvo::GetLayerTerrain());
    for (int id = 0; id < graph->size(); ++id) {
        // The radius stays under half a cell, 0.9 for g = 2, so an obstacle that stays within the
        // next cell doesn't close this one.
        if (physics.CheckSphere(graph->Position(id), 0.45f * g, ~ignoredByObstacles))
            graph->SetWalkable(id, false);
    }

    // Straight neighbours on level ground lie g apart and diagonal ones about 1.41 g, so 1.1 g
    // leaves diagonals out and 1.5 g lets them in. Height counts too: with g = 2 the straight
    // limit is 2.2, and a step of 1 gives a distance of about 2.24, so no link.
    const float limit = ConnectDiagonalNeighbour() ? g * 1.5f : g * 1.1f;
    const LayerMask lineMask =
        ~(LayerMask::Layer(Kelvo::GetLayerPlatform()) | LayerMask::Layer(Kelvo::GetLayerTower()));
    std::vector<NodeLink> links;
    for (int id = 0; id < graph->size(); ++id) {
        if (!graph->Walkable(id))
            continue;
        const Vector3 pos = graph->Position(id);
        const int r = id / columns;
        const int c = id % columns;
        links.clear();
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                const int nr = r + dr;
                const int nc = c + dc;
                if ((dr == 0 && dc == 0) || nr < 0 || nr >= rows || nc < 0 || nc >= columns)
                    continue;
                const int other = nr * columns + nc;
                // Reads flags of nodes further on in the grid, which is why the obstacle pass has
                // to be finished first.
                if (!graph->Walkable(other))
                    continue;
                const Vector3 otherPos = graph->Position(other);
                const float dist = Vector3::Distance(pos, otherPos);
                if (dist >= limit || physics.Linecast(pos, otherPos, lineMask))
                    continue;
                links.push_back({other, dist});
            }
        }
        graph->SetLinks(id, links);
    }
    return graph;
}

} // namespace vh
