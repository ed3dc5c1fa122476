// Every builder writes triangles through Tri/QuadFace, which order the corners to face the given normal, so
// parts stay correct if face culling is turned on later.
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace vh::MeshBuilder {

namespace {

constexpr float kPi = 3.14159265358979f;

// Takes a flat normal n for all three corners and adds fresh vertices on each call, so
// neighbouring faces share none and hard edges stay hard. A negative dot product means the corners
// wind against n, and swapping two of them turns the triangle round.
void Tri(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 n) {
    if (Vector3::Dot(Vector3::Cross(b - a, c - a), n) < 0.0f)
        std::swap(b, c);
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c});
    m.normals.insert(m.normals.end(), {n, n, n});
    m.uvs.insert(m.uvs.end(), {Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// Corners in order round the quad.
void QuadFace(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    // Swapping b and d walks the same loop backwards, whereas swapping b and c would cross the
    // quad over itself. Only a, b and c are tested, so the four corners must be flat and convex.
    if (Vector3::Dot(Vector3::Cross(b - a, c - a), n) < 0.0f) {
        std::swap(b, d);
    }
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c, d});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uvs.insert(m.uvs.end(), {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}});
    // Both triangles share the diagonal from a to c.
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

float Axis(Vector3 v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

Vector3 FromAxes(float a0, float a1, float a2) {
    return {a0, a1, a2};
}

} // namespace

// Builds the box from separate flat pieces: 6 face quads, then 12 edge quads and 8 corner
// triangles when there is a bevel. A bevelled box has 96 vertices and 44 triangles, a plain one 24
// and 12.
Mesh BevelBox(Vector3 size, float bevel) {
    Mesh m;
    Vector3 h = size * 0.5f;
    // The 0.95 limit leaves every face with some area. A 2x2x2 box with bevel 0.2 has h = 1 and in
    // = 0.8; with bevel 5 it is cut back to b = 0.95 and in = 0.05.
    float b = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}) * 0.95f);
    Vector3 in = h - Vector3{b, b, b};
    // Faces: each axis and sign, inset by the bevel on the other two axes.
    for (int a = 0; a < 3; ++a) {
        for (float s : {-1.0f, 1.0f}) {
            int u = (a + 1) % 3, v = (a + 2) % 3;
            // Puts the corner at full extent on axis a and at the inset extent on the other two,
            // with su and sv choosing the signs.
            auto at = [&](float su, float sv) {
                float c[3];
                c[a] = s * Axis(h, a);
                c[u] = su * Axis(in, u);
                c[v] = sv * Axis(in, v);
                return FromAxes(c[0], c[1], c[2]);
            };
            float n[3] = {0, 0, 0};
            n[a] = s;
            QuadFace(m, at(-1, -1), at(1, -1), at(1, 1), at(-1, 1), FromAxes(n[0], n[1], n[2]));
        }
    }
    // With no bevel the faces already meet, and the edge and corner pieces would have no area.
    if (b <= 0.0f)
        return m;
    // Edges: between the faces of two axes, running along the third.
    for (int a = 0; a < 3; ++a) {
        int p = (a + 1) % 3, q = (a + 2) % 3; // the two axes the edge cuts across; it runs along a
        for (float sp : {-1.0f, 1.0f}) {
            for (float sq : {-1.0f, 1.0f}) {
                // With onP set, the point lies on the border of the p face, otherwise on that of
                // the q face. These are the same positions the face loop produced, so the pieces
                // meet without gaps.
                auto at = [&](bool onP, float sa) {
                    float c[3];
                    c[a] = sa * Axis(in, a);
                    c[p] = sp * (onP ? Axis(h, p) : Axis(in, p));
                    c[q] = sq * (onP ? Axis(in, q) : Axis(h, q));
                    return FromAxes(c[0], c[1], c[2]);
                };
                float n[3];
                n[a] = 0;
                n[p] = sp;
                n[q] = sq;
                // The bevel takes the same amount off both axes, so the strip slopes at 45 degrees
                // and its normal is the plain diagonal of sp and sq.
                QuadFace(m, at(true, -1), at(true, 1), at(false, 1), at(false, -1),
                         FromAxes(n[0], n[1], n[2]).normalized());
            }
        }
    }
    // Corners: one triangle each.
    for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
            for (float sz : {-1.0f, 1.0f}) {
                // One point from each of the three faces meeting here, matching the ends of the
                // three edge strips around the corner.
                Vector3 cx{sx * h.x, sy * in.y, sz * in.z};
                Vector3 cy{sx * in.x, sy * h.y, sz * in.z};
                Vector3 cz{sx * in.x, sy * in.y, sz * h.z};
                Tri(m, cx, cy, cz, Vector3{sx, sy, sz}.normalized());
            }
        }
    }
    return m;
}

// Goes round the axis one side at a time, adding a wall and its wedge of the top and bottom caps.
// Walls and caps have their own vertices, so the rim stays sharp.
Mesh Prism(float bottom, float top, float height, int sides) {
    Mesh m;
    sides = std::max(sides, 3);
    auto corner = [&](int i, float r, float y) {
        float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
        return Vector3{std::cos(t) * r, y, std::sin(t) * r};
    };
    // The wall normal leans up by the inward run per unit of height: bottom 2, top 1 and height 1
    // give slope 1, a normal 45 degrees above level. A cylinder gives 0.
    float slope = height > 0.0f ? (bottom - top) / height : 0.0f;
    for (int i = 0; i < sides; ++i) {
        // The normal is taken at the middle of the side, half a step past corner i, because the
        // whole side is one flat face.
        float mid = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        Vector3 n = Vector3{std::cos(mid), slope, std::sin(mid)}.normalized();
        Vector3 b0 = corner(i, bottom, 0), b1 = corner(i + 1, bottom, 0);
        Vector3 t0 = corner(i, top, height), t1 = corner(i + 1, top, height);
        // At a top radius near zero t0 and t1 fall on the same point, so one triangle replaces the
        // quad and the top cap is left out.
        if (top > 1e-5f)
            QuadFace(m, b0, b1, t1, t0, n);
        else
            Tri(m, b0, b1, t0, n);
        if (top > 1e-5f)
            Tri(m, Vector3{0, height, 0}, t0, t1, Vector3::up());
        if (bottom > 1e-5f)
            Tri(m, Vector3::zero(), b0, b1, Vector3::down());
    }
    return m;
}

// Lays out a grid of shared vertices, with r running from the bottom pole to the top and s round
// the axis, then joins it with indices. The defaults give 17 x 11 = 187 vertices. Fewer than 2
// rings would leave only the poles.
Mesh Sphere(float radius, int segments, int rings) {
    Mesh m;
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    for (int r = 0; r <= rings; ++r) {
        float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the position of the first, so that u can reach 1 at the seam
        // instead of jumping back to 0.
        for (int s = 0; s <= segments; ++s) {
            float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
            m.positions.push_back(n * radius);
            m.normals.push_back(n);
            m.uvs.push_back({static_cast<float>(s) / segments, static_cast<float>(r) / rings});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments) + 1;
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = r * row + s, b = a + row;
            // This order faces outward because rows rise from the bottom; reversing phi would mean
            // reversing it too. At the poles one triangle of each pair has no area.
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return m;
}

// Uses the same kind of vertex grid as Sphere, with i going round the ring and j round the tube.
// Both directions repeat their first position at the end for the texture seam.
Mesh Torus(float major, float minor, int segments, int sides) {
    Mesh m;
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    for (int i = 0; i <= segments; ++i) {
        float u = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        Vector3 dir{std::cos(u), 0, std::sin(u)};
        for (int j = 0; j <= sides; ++j) {
            float v = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
            // The tube's cross-section lies in the plane of dir and up, so n is both the smooth
            // normal and the direction from the tube's centre line to the vertex.
            Vector3 n = dir * std::cos(v) + Vector3::up() * std::sin(v);
            m.positions.push_back(dir * major + n * minor);
            m.normals.push_back(n);
            m.uvs.push_back({static_cast<float>(i) / segments, static_cast<float>(j) / sides});
        }
    }
    const uint32_t row = static_cast<uint32_t>(sides) + 1;
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) {
            uint32_t a = i * row + j, b = a + row;
            // Neighbours in a row go round the tube here, so the triangles take a + 1 before b to
            // face outward.
            m.indices.insert(m.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    return m;
}

// Each outline edge yields a wall quad and one triangle in each cap. An outline of fewer than 3
// points encloses nothing and returns an empty mesh.
Mesh Extrude(const std::vector<Vector2>& outline, float height) {
    Mesh m;
    const size_t n = outline.size();
    if (n < 3)
        return m;
    // The average of the corners lies inside a convex outline, so it can serve as the hub of both
    // cap fans and as the reference for what is outward.
    Vector2 centre{0, 0};
    for (Vector2 p : outline)
        centre = centre + p;
    centre = centre * (1.0f / static_cast<float>(n));
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = outline[i], b = outline[(i + 1) % n];
        Vector3 a0{a.x, 0, a.y}, b0{b.x, 0, b.y}, a1{a.x, height, a.y}, b1{b.x, height, b.y};
        Vector3 edge = b0 - a0;
        // A perpendicular to the edge in the ground plane. For the unit square's edge from (0,0)
        // to (1,0) it is (0,0,-1), and toEdge is (0,0,-0.5), so it is kept; the same edge run
        // backwards gives (0,0,1) and is flipped.
        Vector3 out = Vector3{edge.z, 0, -edge.x}.normalized();
        // Outward means away from the centre, whichever way the outline was wound.
        Vector3 toEdge = Vector3{(a.x + b.x) * 0.5f - centre.x, 0, (a.y + b.y) * 0.5f - centre.y};
        if (Vector3::Dot(out, toEdge) < 0.0f)
            out = out * -1.0f;
        QuadFace(m, a0, b0, b1, a1, out);
        Vector3 c0{centre.x, 0, centre.y}, c1{centre.x, height, centre.y};
        Tri(m, c1, a1, b1, Vector3::up());
        Tri(m, c0, a0, b0, Vector3::down());
    }
    return m;
}

Mesh Ring(float inner, float outer, int segments) {
    Mesh m;
    segments = std::max(segments, 3);
    for (int i = 0; i < segments; ++i) {
        float t0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float t1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        Vector3 d0{std::cos(t0), 0, std::sin(t0)}, d1{std::cos(t1), 0, std::sin(t1)};
        // With almost no hole, the inner corners would coincide at the origin, so the disc is
        // built from plain triangles.
        if (inner > 1e-5f)
            QuadFace(m, d0 * inner, d0 * outer, d1 * outer, d1 * inner, Vector3::up());
        else
            Tri(m, Vector3::zero(), d0 * outer, d1 * outer, Vector3::up());
    }
    return m;
}

// Builds the fan in angular steps, each a field triangle out to inner and a rim quad from there to
// radius, then adds the straight edges. Colours are written per vertex alongside the positions.
Mesh Sector(float radius, float angle, float rim, float fieldAlpha, int segments) {
    Mesh m;
    segments = std::max(segments, 1);
    angle = std::clamp(angle, 1.0f, 360.0f);
    rim = std::clamp(rim, 0.0f, radius);
    const float inner = radius - rim;
    const Color field{1, 1, 1, fieldAlpha}, edge = Color::white();
    // Each part's new vertices take its colour.
    auto paint = [&](Color c) { m.colors.resize(m.positions.size(), c); };
    // Angles round from +z: x = sin, z = cos, so the fan is symmetric about the facing.
    auto dir = [](float deg) {
        float r = deg * kPi / 180.0f;
        return Vector3{std::sin(r), 0, std::cos(r)};
    };
    for (int i = 0; i < segments; ++i) {
        // Steps are centred on zero: an angle of 90 with 2 segments covers -45 to 0 and 0 to 45.
        float a0 = -angle * 0.5f + angle * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = -angle * 0.5f + angle * static_cast<float>(i + 1) / static_cast<float>(segments);
        Vector3 d0 = dir(a0), d1 = dir(a1);
        Tri(m, Vector3::zero(), d0 * inner, d1 * inner, Vector3::up());
        paint(field);
        if (rim > 0.0f) {
            QuadFace(m, d0 * inner, d0 * radius, d1 * radius, d1 * inner, Vector3::up());
            paint(edge);
        }
    }
    // At a practically full circle the two sides meet, and edge strips would draw a line across
    // the disc.
    if (angle < 359.0f && rim > 0.0f) {
        // The two straight edges, as wide as the rim, just inside the fan.
        for (float side : {-1.0f, 1.0f}) {
            Vector3 d = dir(side * angle * 0.5f);
            // The cross product points towards growing angles, so negating it by side turns the
            // offset into the fan at both ends. The strips stop at inner, where the arc's rim
            // begins.
            Vector3 in = Vector3::Cross(Vector3::up(), d) * (-side * rim);
            QuadFace(m, Vector3::zero(), d * inner, d * inner + in, in, Vector3::up());
            paint(edge);
        }
    }
    return m;
}

Mesh Strip(const std::vector<Vector3>& path, float width, float lift) {
    Mesh m;
    std::vector<Vector3> pts;
    for (Vector3 p : path) {
        // Near-repeated points are dropped because a segment without length has no direction to
        // offset from.
        if (pts.empty() || Vector3::Distance(pts.back(), p) > 1e-4f)
            pts.push_back(p);
    }
    if (pts.size() < 2)
        return m;
    const float half = width * 0.5f;
    auto flatDir = [](Vector3 a, Vector3 b) { return Vector3{b.x - a.x, 0, b.z - a.z}.normalized(); };
    std::vector<Vector3> left, right;
    for (size_t i = 0; i < pts.size(); ++i) {
        // The first point has no incoming segment and borrows the outgoing one; the last point
        // does the reverse. Both ends are therefore cut square.
        Vector3 din = i > 0 ? flatDir(pts[i - 1], pts[i]) : flatDir(pts[i], pts[i + 1]);
        Vector3 dout = i + 1 < pts.size() ? flatDir(pts[i], pts[i + 1]) : din;
        Vector3 side = Vector3{din.z + dout.z, 0, -(din.x + dout.x)};
        // On a full reversal the two directions cancel and leave no bisector, so the incoming
        // segment's perpendicular is used.
        if (side.sqrMagnitude() < 1e-8f)
            side = Vector3{din.z, 0, -din.x};
        side = side.normalized();
        // Mitre: stretch the offset at corners so the band stays `width` wide, within limits for hairpins.
        float cosHalf = std::max(Vector3::Dot(side, Vector3{din.z, 0, -din.x}), 0.35f);
        Vector3 off = side * (half / cosHalf);
        Vector3 p = pts[i] + Vector3{0, lift, 0};
        left.push_back(p + off);
        right.push_back(p - off);
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        QuadFace(m, left[i], right[i], right[i + 1], left[i + 1], Vector3::up());
    return m;
}

// Samples all heights first, then writes one shared vertex per grid point and two upward triangles
// per cell. Cell counts below 1 are raised to 1.
Mesh Heightfield(int cellsX, int cellsZ, float cellSize, Vector3 origin,
                 const std::function<float(float, float)>& height,
                 const std::function<Color(float, float, float)>& color) {
    Mesh m;
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    const int row = cellsX + 1;
    // Keeping the samples means the height callback runs once per vertex, although each normal
    // also needs the neighbours' heights.
    std::vector<float> hs(static_cast<size_t>(row * (cellsZ + 1)));
    for (int z = 0; z <= cellsZ; ++z)
        for (int x = 0; x <= cellsX; ++x)
            hs[static_cast<size_t>(z * row + x)] =
                height(origin.x + static_cast<float>(x) * cellSize, origin.z + static_cast<float>(z) * cellSize);
    // At the border a missing neighbour is replaced by the border vertex itself.
    auto h = [&](int x, int z) {
        x = std::clamp(x, 0, cellsX);
        z = std::clamp(z, 0, cellsZ);
        return hs[static_cast<size_t>(z * row + x)];
    };
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            float wx = origin.x + static_cast<float>(x) * cellSize, wz = origin.z + static_cast<float>(z) * cellSize;
            float y = origin.y + h(x, z);
            m.positions.push_back({wx, y, wz});
            // Height differences across two cells against their width. Ground rising 1 per unit in
            // x with cellSize 1 gives (-2, 2, 0), leaning back down the slope. origin.y cancels
            // out, so raw samples suffice.
            Vector3 n{h(x - 1, z) - h(x + 1, z), 2.0f * cellSize, h(x, z - 1) - h(x, z + 1)};
            m.normals.push_back(n.normalized());
            m.uvs.push_back({static_cast<float>(x) / cellsX, static_cast<float>(z) / cellsZ});
            m.colors.push_back(color(wx, y, wz));
        }
    }
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            // With 2 cells in x, row is 3, so the second cell has a = 1 and b = 4 and uses
            // vertices 1, 2, 4 and 5.
            uint32_t a = static_cast<uint32_t>(z * row + x), b = a + static_cast<uint32_t>(row);
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return m;
}

// The part must be a different mesh from the model, as it is read while the model's lists grow.
// The model's normals and uvs must already match its positions in length; only colours are padded.
void Append(Mesh& model, const Mesh& part, Vector3 position, Quaternion rotation, Vector3 scale, Color color) {
    const uint32_t base = static_cast<uint32_t>(model.positions.size());
    // Earlier parts without colours become white, so the colour list stays parallel to the positions.
    model.colors.resize(model.positions.size(), Color::white());
    // Normals scale by the inverse to stay perpendicular to a stretched surface: with scale
    // (2,1,1), a normal along (1,1,0) becomes (0.5,1,0) before normalizing. A zero scale gives 0
    // here instead of a division by zero.
    Vector3 inv{scale.x != 0.0f ? 1.0f / scale.x : 0.0f, scale.y != 0.0f ? 1.0f / scale.y : 0.0f,
                scale.z != 0.0f ? 1.0f / scale.z : 0.0f};
    for (size_t i = 0; i < part.positions.size(); ++i) {
        model.positions.push_back(position + rotation * Vector3::Scale(part.positions[i], scale));
        Vector3 n = i < part.normals.size() ? part.normals[i] : Vector3::up();
        model.normals.push_back((rotation * Vector3::Scale(n, inv)).normalized());
        model.uvs.push_back(i < part.uvs.size() ? part.uvs[i] : Vector2{0, 0});
        model.colors.push_back(i < part.colors.size() ? part.colors[i] * color : color);
    }
    // The part's indices count from its own first vertex, so they shift by the number of vertices
    // the model had before.
    for (uint32_t idx : part.indices)
        model.indices.push_back(base + idx);
}

} // namespace vh::MeshBuilder
