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

void NodeGenerator::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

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
    const int columns = g > 0.0f ? static_cast<int>(scale.x / g) : 0;
    const int rows = g > 0.0f ? static_cast<int>(scale.z / g) : 0;
    if (columns <= 0 || rows <= 0)
        return graph;
    graph->columns = columns;
    graph->rows = rows;
    graph->nodes.reserve(static_cast<size_t>(columns) * rows);

    // A cursor on the platform's corner, turned like the platform, stepping one cell at a time.
    const Quaternion rot = platform.rotation();
    const Vector3 corner = platform.TransformPoint({-0.5f, 0.0f, -0.5f});
    const Vector3 stepX = rot * Vector3{g, 0.0f, 0.0f};
    const Vector3 stepZ = rot * Vector3{0.0f, 0.0f, g};
    const Vector3 first = corner + rot * Vector3{g * 0.5f, heightOffset, g * 0.5f};
    const LayerMask groundMask = ~LayerMask::Layer(Kelvo::GetLayerTower());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const Vector3 cursor = first + stepX * static_cast<float>(c) + stepZ * static_cast<float>(r);
            const Vector3 origin = cursor + Vector3{0.0f, 5000.0f, 0.0f};
            RaycastHit hit;
            const int id = r * columns + c;
            if (physics.Raycast(origin, Vector3::down(), hit, Physics::kInfinity, groundMask)) {
                graph->nodes.emplace_back(Vector3{cursor.x, hit.point.y + heightOffset, cursor.z}, id);
            } else {
                graph->nodes.emplace_back(origin, id);
                graph->nodes.back().walkable = false;
            }
        }
    }

    const LayerMask ignoredByObstacles = LayerMask::Layer(Kelvo::GetLayerPlatform()) |
                                         LayerMask::Layer(Kelvo::GetLayerTower()) |
                                         LayerMask::Layer(Kelvo::GetLayerTerrain());
    for (NodeTD& node : graph->nodes) {
        if (physics.CheckSphere(node.pos, 0.45f * g, ~ignoredByObstacles))
            node.walkable = false;
    }

    const float limit = ConnectDiagonalNeighbour() ? g * 1.5f : g * 1.1f;
    const LayerMask lineMask =
        ~(LayerMask::Layer(Kelvo::GetLayerPlatform()) | LayerMask::Layer(Kelvo::GetLayerTower()));
    for (NodeTD& node : graph->nodes) {
        if (!node.walkable)
            continue;
        const int r = node.ID / columns;
        const int c = node.ID % columns;
        std::vector<int> neighbours;
        std::vector<float> costs;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                const int nr = r + dr;
                const int nc = c + dc;
                if ((dr == 0 && dc == 0) || nr < 0 || nr >= rows || nc < 0 || nc >= columns)
                    continue;
                const NodeTD& other = graph->nodes[nr * columns + nc];
                if (!other.walkable)
                    continue;
                const float dist = Vector3::Distance(node.pos, other.pos);
                if (dist >= limit || physics.Linecast(node.pos, other.pos, lineMask))
                    continue;
                neighbours.push_back(other.ID);
                costs.push_back(dist);
            }
        }
        node.SetNeighbour(std::move(neighbours), std::move(costs));
    }
    return graph;
}

} // namespace vh
