// The procedural builders: every shape is a sound mesh whose triangles face their normals and whose bounds
// match the sizes asked for; strips keep their width round corners; appending places and colours a part.
#include "platform/render/MeshBuilder.h"

#include <functional>
#include <gtest/gtest.h>

namespace vh {
namespace {

namespace MB = MeshBuilder;

void ExpectSound(const Mesh& m) {
    ASSERT_GT(m.triangleCount(), 0);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    for (uint32_t i : m.indices)
        ASSERT_LT(i, m.positions.size());
    for (const Vector3& n : m.normals)
        EXPECT_NEAR(n.magnitude(), 1.0f, 1e-3f);
}

// Share of triangles wound counter-clockwise around their vertices' average normal; the collapsed triangles
// at a sphere's poles count as neither.
float FacingShare(const Mesh& m) {
    int good = 0, total = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        Vector3 face = Vector3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
        if (face.sqrMagnitude() < 1e-12f)
            continue;
        ++total;
        good += Vector3::Dot(face, n) > 0.0f ? 1 : 0;
    }
    return total ? static_cast<float>(good) / static_cast<float>(total) : 0.0f;
}

TEST(MeshBuilderTest, ShapesAreSoundFaceOutwardAndFitTheirSizes) {
    const struct {
        const char* name;
        std::function<Mesh()> build;
        Vector3 min, max;
    } cases[] = {
        {"bevel box", [] { return MB::BevelBox({2, 1, 3}, 0.2f); }, {-1, -0.5f, -1.5f}, {1, 0.5f, 1.5f}},
        {"sharp box", [] { return MB::BevelBox({1, 1, 1}, 0.0f); }, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        // A bevel larger than the box is cut down instead of turning it inside out.
        {"over-bevelled box", [] { return MB::BevelBox({1, 0.2f, 1}, 5.0f); }, {-0.5f, -0.1f, -0.5f}, {0.5f, 0.1f, 0.5f}},
        {"prism", [] { return MB::Prism(1.0f, 0.5f, 2.0f, 4); }, {-1, 0, -1}, {1, 2, 1}},
        {"cone", [] { return MB::Prism(0.5f, 0.0f, 1.0f, 8); }, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
        {"two-sided prism clamps to a triangle", [] { return MB::Prism(1.0f, 1.0f, 1.0f, 2); }, {-0.5f, 0, -0.87f},
         {1, 1, 0.87f}},
        {"sphere", [] { return MB::Sphere(2.0f, 12, 8); }, {-2, -2, -2}, {2, 2, 2}},
        {"torus", [] { return MB::Torus(2.0f, 0.5f, 16, 8); }, {-2.5f, -0.5f, -2.5f}, {2.5f, 0.5f, 2.5f}},
        {"extrusion", [] { return MB::Extrude({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 0.5f); }, {0, 0, 0}, {2, 0.5f, 1}},
        {"ring", [] { return MB::Ring(0.5f, 1.0f, 32); }, {-1, 0, -1}, {1, 0, 1}},
        {"disc", [] { return MB::Ring(0.0f, 1.0f, 32); }, {-1, 0, -1}, {1, 0, 1}},
        {"heightfield",
         [] {
             return MB::Heightfield(4, 2, 0.5f, {-1, 0, 0}, [](float x, float) { return x; },
                                    [](float, float, float) { return Color::white(); });
         },
         {-1, -1, 0},
         {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = c.build();
        ExpectSound(m);
        Vector3 lo, hi;
        m.Bounds(lo, hi);
        EXPECT_NEAR(lo.x, c.min.x, 0.02f);
        EXPECT_NEAR(lo.y, c.min.y, 0.02f);
        EXPECT_NEAR(lo.z, c.min.z, 0.02f);
        EXPECT_NEAR(hi.x, c.max.x, 0.02f);
        EXPECT_NEAR(hi.y, c.max.y, 0.02f);
        EXPECT_NEAR(hi.z, c.max.z, 0.02f);
        EXPECT_GT(FacingShare(m), 0.999f) << "triangles wound against their normals";
    }
}

TEST(MeshBuilderTest, ClosedShapesHaveNormalsPointingAwayFromTheirCentre) {
    const Mesh shapes[] = {MB::BevelBox({1, 2, 1}, 0.1f), MB::Prism(1, 0.6f, 1, 6), MB::Sphere(1, 10, 6),
                           MB::Extrude({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, 1.0f)};
    for (const Mesh& m : shapes) {
        Vector3 lo, hi;
        m.Bounds(lo, hi);
        Vector3 centre = (lo + hi) * 0.5f;
        for (size_t i = 0; i < m.positions.size(); ++i) {
            // Cap centres sit on the axis; a normal there may be perpendicular to the offset.
            EXPECT_GE(Vector3::Dot(m.positions[i] - centre, m.normals[i]), -1e-4f) << "vertex " << i;
        }
    }
}

TEST(MeshBuilderTest, StripKeepsItsWidthRoundACornerAndIgnoresRepeatedPoints) {
    Mesh m = MB::Strip({{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 0, 4}}, 2.0f, 0.1f);
    ExpectSound(m);
    ASSERT_EQ(m.triangleCount(), 4) << "two segments, the repeated point dropped";
    for (const Vector3& p : m.positions)
        EXPECT_NEAR(p.y, 0.1f, 1e-5f);
    // The outer corner is mitred out to (5, -1), the inner one in to (3, 1): both 1 from each edge.
    bool outer = false, inner = false;
    for (const Vector3& p : m.positions) {
        outer = outer || (std::fabs(p.x - 5) < 1e-3f && std::fabs(p.z + 1) < 1e-3f);
        inner = inner || (std::fabs(p.x - 3) < 1e-3f && std::fabs(p.z - 1) < 1e-3f);
    }
    EXPECT_TRUE(outer);
    EXPECT_TRUE(inner);
    EXPECT_EQ(MB::Strip({{1, 0, 1}, {1, 0, 1}}, 1.0f).triangleCount(), 0);
    EXPECT_EQ(MB::Strip({}, 1.0f).triangleCount(), 0);
}

TEST(MeshBuilderTest, AppendPlacesColoursAndKeepsEarlierPartsWhite) {
    Mesh model;
    MB::Append(model, MB::BevelBox({1, 1, 1}, 0.0f), Vector3::zero());
    const size_t first = model.positions.size();
    MB::Append(model, MB::BevelBox({1, 1, 1}, 0.0f), {10, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 1, 1},
               Color{1, 0, 0, 1});
    ExpectSound(model);
    ASSERT_EQ(model.colors.size(), model.positions.size());
    EXPECT_EQ(model.colors.front(), Color::white());
    EXPECT_EQ(model.colors.back(), (Color{1, 0, 0, 1}));
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (size_t i = first; i < model.positions.size(); ++i) {
        lo = Vector3::Min(lo, model.positions[i]);
        hi = Vector3::Max(hi, model.positions[i]);
    }
    // Scaled 2 along x, then turned a quarter about y: the long side runs along z.
    EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hi.z - lo.z, 2.0f, 1e-4f);
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 10.0f, 1e-4f);
    for (size_t i = 0; i + 2 < model.indices.size(); i += 3)
        ASSERT_TRUE(model.indices[i] < first ? model.indices[i + 2] < first : model.indices[i + 2] >= first)
            << "a triangle mixes two parts";
}

} // namespace
} // namespace vh
