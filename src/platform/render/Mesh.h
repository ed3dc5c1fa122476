// Triangle meshes for drawing: the built-in primitives, made in code, and meshes built at run time (merged
// children). Positions are in the object's local space; a primitive fits in a unit box around the origin.
#pragma once

#include "platform/Color.h"
#include "platform/Vector2.h"
#include "platform/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vh {

enum class PrimitiveType { Cube, Sphere, Cylinder, Cone, Plane, Quad, Disc, Tile };
inline constexpr int kPrimitiveTypeCount = 8;

struct Mesh {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices; // triangles
    // Per-vertex colour, multiplied with the material's; empty means white. Parts of one model keep their
    // colours in one mesh this way, so the model draws in one call.
    std::vector<Color> colors;

    int vertexCount() const { return static_cast<int>(positions.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Smallest box around every position (zero box for an empty mesh).
    void Bounds(Vector3& min, Vector3& max) const;
};

// Shared, built once. Cube 1 x 1 x 1, sphere of diameter 1, cylinder of diameter 1 and height 2, cone of
// base diameter 1 and height 1 (apex up), plane 10 x 10 in x/z facing up, quad 1 x 1 in x/y facing -z
// (towards a camera looking along +z), disc of diameter 1 in x/z facing up with a faint fill and a solid rim
// (range markers; its vertex alpha carries the difference), tile 1 x 1 in x/z and 0.04 high standing on y = 0
// with bevelled edges (tile markers).
const Mesh& PrimitiveMesh(PrimitiveType type);
std::shared_ptr<const Mesh> SharedPrimitiveMesh(PrimitiveType type);

} // namespace vh
