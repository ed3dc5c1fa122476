// Primitive meshes generated in code: no asset files.
#include "platform/render/Mesh.h"

#include "platform/render/MeshBuilder.h"

#include <array>
#include <cmath>

namespace vh {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;
constexpr int kRings = 12;

// The corners must go round the edge in order, since they are paired with the texture corners in
// that order and the quad is split along a-c. The normal is stored as given, not worked out from
// the corners.
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    // Read before the vertices go in, so the indices point at this quad's own corners: for a
    // cube's second face base is 4 and the indices are 4, 5, 6, 4, 6, 7.
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c, d});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uvs.insert(m.uvs.end(), {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

Mesh MakeCube() {
    Mesh m;
    const float h = 0.5f;
    // Each face gets its own vertices so its normal is flat.
    AddQuad(m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
    AddQuad(m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
    AddQuad(m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
    AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
    return m;
}

// Rings run from the bottom pole (v = 0) to the top (v = 1). Both loops include their end value,
// giving 13 * 25 = 325 vertices: the first and last of a ring share a place but carry u = 0 and u
// = 1, so the texture does not run backwards across the seam.
Mesh MakeSphere() {
    Mesh m;
    for (int r = 0; r <= kRings; ++r) {
        float v = static_cast<float>(r) / kRings;
        float phi = v * kPi;
        for (int s = 0; s <= kSegments; ++s) {
            float u = static_cast<float>(s) / kSegments;
            float theta = u * 2.0f * kPi;
            Vector3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
            // n has unit length, so it serves as the normal, and half of it lies on the sphere of
            // diameter 1.
            m.positions.push_back(n * 0.5f);
            m.normals.push_back(n);
            m.uvs.push_back({u, v});
        }
    }
    const uint32_t row = kSegments + 1;
    for (uint32_t r = 0; r < kRings; ++r) {
        for (uint32_t s = 0; s < kSegments; ++s) {
            uint32_t a = r * row + s;
            uint32_t b = a + row;
            // Joins a ring to the one above it. At a pole the whole ring falls on one point, so
            // one of the two triangles in each cell there has no area.
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return m;
}

// A disc facing up (+y) or down at height y.
void AddDisc(Mesh& m, float y, float radius, bool up) {
    // The rim follows the centre directly, so rim vertex s has index centre + 1 + s, whatever the
    // mesh already holds.
    uint32_t centre = static_cast<uint32_t>(m.positions.size());
    Vector3 n{0, up ? 1.0f : -1.0f, 0};
    m.positions.push_back({0, y, 0});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f, 0.5f});
    for (int s = 0; s <= kSegments; ++s) {
        float theta = 2.0f * kPi * static_cast<float>(s) / kSegments;
        float c = std::cos(theta), sn = std::sin(theta);
        m.positions.push_back({c * radius, y, sn * radius});
        m.normals.push_back(n);
        m.uvs.push_back({0.5f + 0.5f * c, 0.5f + 0.5f * sn});
    }
    for (uint32_t s = 0; s < kSegments; ++s) {
        uint32_t a = centre + 1 + s;
        // The order of the rim vertices flips with the side, so the cross product of a triangle's
        // edges points along n in both cases.
        if (up)
            m.indices.insert(m.indices.end(), {centre, a + 1, a});
        else
            m.indices.insert(m.indices.end(), {centre, a, a + 1});
    }
}

// Side wall from radius r0 at y0 to radius r1 at y1; normals tilt by the slope.
void AddWall(Mesh& m, float y0, float r0, float y1, float r1) {
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    // The normal leans up by the radius lost per unit of height: 0 for the cylinder, (0.5 - 0) / 1
    // = 0.5 for the cone. y1 must differ from y0, or this divides by zero.
    float slope = (r0 - r1) / (y1 - y0);
    for (int s = 0; s <= kSegments; ++s) {
        float u = static_cast<float>(s) / kSegments;
        float theta = 2.0f * kPi * u;
        float c = std::cos(theta), sn = std::sin(theta);
        Vector3 n = Vector3{c, slope, sn}.normalized();
        m.positions.push_back({c * r0, y0, sn * r0});
        m.positions.push_back({c * r1, y1, sn * r1});
        m.normals.insert(m.normals.end(), {n, n});
        m.uvs.insert(m.uvs.end(), {Vector2{u, 0}, Vector2{u, 1}});
    }
    for (uint32_t s = 0; s < kSegments; ++s) {
        // Vertices alternate bottom, top, so one segment advances by two. The repeated last pair
        // gives the final segment its a + 2 and a + 3 without wrapping round.
        uint32_t a = base + 2 * s;
        m.indices.insert(m.indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
}

Mesh MakeCylinder() {
    Mesh m;
    // The caps add their own rim vertices instead of sharing the wall's, which keeps the edge
    // between side and cap sharp.
    AddWall(m, -1.0f, 0.5f, 1.0f, 0.5f);
    AddDisc(m, 1.0f, 0.5f, true);
    AddDisc(m, -1.0f, 0.5f, false);
    return m;
}

Mesh MakeCone() {
    Mesh m;
    // The top radius of 0 puts the upper vertices on one apex point, yet each keeps its own
    // segment's normal, so the side still shades as round.
    AddWall(m, -0.5f, 0.5f, 0.5f, 0.0f);
    AddDisc(m, -0.5f, 0.5f, false);
    return m;
}

Mesh MakePlane() {
    Mesh m;
    const int cells = 10;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x) {
            // 11 x 11 vertices one unit apart, from -5 to 5, make 100 cells and 200 triangles; the
            // texture spans the plane once.
            m.positions.push_back({-5.0f + static_cast<float>(x), 0.0f, -5.0f + static_cast<float>(z)});
            m.normals.push_back({0, 1, 0});
            m.uvs.push_back({static_cast<float>(x) / cells, static_cast<float>(z) / cells});
        }
    }
    const uint32_t row = cells + 1;
    for (uint32_t z = 0; z < cells; ++z) {
        for (uint32_t x = 0; x < cells; ++x) {
            uint32_t a = z * row + x;
            m.indices.insert(m.indices.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
        }
    }
    return m;
}

Mesh MakeQuad() {
    Mesh m;
    AddQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return m;
}

Mesh MakeDisc() {
    Mesh m;
    MeshBuilder::Append(m, MeshBuilder::Ring(0.0f, 0.47f, 64), Vector3::zero(), Quaternion::identity(), Vector3::one(),
                        Color{1, 1, 1, 0.22f});
    // The rim starts at the radius where the faint fill ends, so the two do not overlap, and it
    // sits 0.002 higher.
    MeshBuilder::Append(m, MeshBuilder::Ring(0.47f, 0.5f, 64), Vector3{0, 0.002f, 0}, Quaternion::identity(),
                        Vector3::one(), Color::white());
    return m;
}

Mesh MakeTile() {
    Mesh m;
    // The lift of 0.02 is half the height of 0.04, which brings the underside to y = 0.
    MeshBuilder::Append(m, MeshBuilder::BevelBox({1.0f, 0.04f, 1.0f}, 0.015f), Vector3{0, 0.02f, 0});
    return m;
}

const std::array<std::shared_ptr<const Mesh>, kPrimitiveTypeCount>& Primitives() {
    // The order must match PrimitiveType, whose value is the index. An enumerator counted in
    // kPrimitiveTypeCount but not added here would leave a null pointer that PrimitiveMesh
    // dereferences. All the meshes are built together on the first request for any of them.
    static const std::array<std::shared_ptr<const Mesh>, kPrimitiveTypeCount> meshes = {
        std::make_shared<const Mesh>(MakeCube()),     std::make_shared<const Mesh>(MakeSphere()),
        std::make_shared<const Mesh>(MakeCylinder()), std::make_shared<const Mesh>(MakeCone()),
        std::make_shared<const Mesh>(MakePlane()),    std::make_shared<const Mesh>(MakeQuad()),
        std::make_shared<const Mesh>(MakeDisc()),     std::make_shared<const Mesh>(MakeTile()),
    };
    return meshes;
}

} // namespace

void Mesh::Bounds(Vector3& min, Vector3& max) const {
    if (positions.empty()) {
        min = max = Vector3::zero();
        return;
    }
    // Starts from a real point, not from zero, so a mesh away from the origin keeps a tight box: x
    // values 2 and 3 give 2 to 3, not 0 to 3.
    min = max = positions.front();
    for (const Vector3& p : positions) {
        min = Vector3::Min(min, p);
        max = Vector3::Max(max, p);
    }
}

const Mesh& PrimitiveMesh(PrimitiveType type) {
    return *Primitives()[static_cast<size_t>(type)];
}

// Hands out the same mesh as PrimitiveMesh with shared ownership, not a copy. The type is not
// range-checked in either function.
std::shared_ptr<const Mesh> SharedPrimitiveMesh(PrimitiveType type) {
    return Primitives()[static_cast<size_t>(type)];
}

} // namespace vh
