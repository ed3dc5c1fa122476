// The shortened rotation forms a shell's flight uses every step must give the very floats of the long forms
// they replace: a single bit of difference moves where shells land.
#include "platform/Mathf.h"
#include "platform/Quaternion.h"
#include "platform/Random.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace vh {
namespace {

// The long forms as they stood when the short ones were written, kept here so the comparison does not move
// with later changes to the library.
namespace longform {

float NormaliseAngle(float deg) {
    float a = std::fmod(deg, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    if (a >= 360.0f)
        a -= 360.0f;
    return a;
}

Quaternion AngleAxis(float angleDeg, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f)
        return Quaternion::identity();
    float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, Vector3::up()) * AngleAxis(x, Vector3::right()) * AngleAxis(z, Vector3::forward());
}

Quaternion Normalized(Quaternion q) {
    float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (m < 1e-12f)
        return Quaternion::identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Normalized(q);
}

Quaternion LookRotation(Vector3 forward) {
    const Vector3 up = Vector3::up();
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f)
        return Quaternion::identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        r = Vector3::Cross(std::fabs(f.y) > 0.5f ? Vector3::forward() : Vector3::up(), f);
        if (f.y > 0.0f)
            r = -r;
    }
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Vector3 EulerAngles(Quaternion rotation) {
    Quaternion q = Normalized(rotation);
    float m01 = 2.0f * (q.x * q.y - q.w * q.z);
    float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        ex = std::asin(sx);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        ex = sx > 0.0f ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
        ez = 0.0f;
        ey = sx > 0.0f ? std::atan2(m01, m00) : std::atan2(-m01, m00);
    }
    return {NormaliseAngle(ex * Mathf::Rad2Deg), NormaliseAngle(ey * Mathf::Rad2Deg),
            NormaliseAngle(ez * Mathf::Rad2Deg)};
}

} // namespace longform

// Which NaN an operation passes on depends on how the compiler ordered its operands (two builds of the very
// same expression differ), so any NaN matches any NaN; every other float must match to the bit.
bool SameBits(float a, float b) {
    return Mathf::FloatBits(a) == Mathf::FloatBits(b) || (std::isnan(a) && std::isnan(b));
}
bool SameBits(Quaternion a, Quaternion b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}
bool SameBits(Vector3 a, Vector3 b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Directions where the long form takes its rare branches or where zeros and their signs meet.
const Vector3 kDirections[] = {
    {0, 1, 0},
    {0, -1, 0},
    {0, 0, 1},
    {0, 0, -1},
    {1, 0, 0},
    {-1, 0, 0},
    {-0.0f, 1, -0.0f},
    {-0.0f, -1, 0},
    {0, -0.0f, -1},
    {3, -0.0f, -4},
    {-3, 0, 4},
    {1e-4f, 1, 0},
    {0, -1, 1e-3f},
    {1e-30f, 1, 1e-30f},
    {-1e-30f, -1, 1e-30f},
    {1, 1, 1},
    {-1, -1, -1},
    {-3, 2, 5},
    {2, -7, -0.5f},
    {1e-5f, 0, 0},
    {2e-5f, 1e-5f, -1e-5f},
    {9e-6f, 0, 0},
    {0, 0, 0},
    {-0.0f, -0.0f, -0.0f},
    {1e20f, -1e20f, 1e19f},
    {0.7071068f, -0.7071068f, 0},
    {0, 0.999999f, 0.001414f},
    {kNaN, 0, 1},
    {kInf, 0, 1},
    {5, 0, -0.0f},
};

// Angles where a sine or cosine is zero or near it, signed zeros, whole and half turns, and the odd value.
const float kAngles[] = {0.0f,  -0.0f,     90.0f, -90.0f, 180.0f, -180.0f, 270.0f,  360.0f, 720.0f, 1e-30f, -1e-30f,
                         1e-7f, 359.9999f, 0.5f,  45.0f,  -1e3f,  33.3f,   89.999f, 1e20f,  kNaN,   kInf,   -kInf};

TEST(QuaternionDirectTest, LookEulerAnglesMatchesTheLongFormInEveryDirection) {
    std::vector<Vector3> dirs(std::begin(kDirections), std::end(kDirections));
    Random random(2026);
    // Spread over sizes from below the normalising floor up to far away, with exact zeros mixed in.
    for (int i = 0; i < 200000; ++i) {
        float scale = std::pow(10.0f, random.Range(-6.5f, 3.0f));
        Vector3 d{random.Range(-1.0f, 1.0f) * scale, random.Range(-1.0f, 1.0f) * scale,
                  random.Range(-1.0f, 1.0f) * scale};
        switch (random.Range(0, 12)) {
        case 0:
            d.x = 0.0f;
            break;
        case 1:
            d.z = -0.0f;
            break;
        case 2:
            d.y = 0.0f;
            break;
        case 3:
            d.x = d.z = 0.0f;
            break;
        default:
            break;
        }
        dirs.push_back(d);
    }
    int mismatches = 0;
    for (Vector3 d : dirs) {
        Vector3 expected = longform::EulerAngles(longform::LookRotation(d));
        Vector3 got = Quaternion::LookEulerAngles(d);
        if (!SameBits(got, expected) && ++mismatches <= 10) {
            ADD_FAILURE() << "direction (" << d.x << ", " << d.y << ", " << d.z << "): got (" << got.x << ", " << got.y
                          << ", " << got.z << ") expected (" << expected.x << ", " << expected.y << ", " << expected.z
                          << ")";
        }
        // The library's own long form agrees too, so the two stay interchangeable.
        if (!SameBits(Quaternion::LookRotation(d).eulerAngles(), expected) && ++mismatches <= 10)
            ADD_FAILURE() << "the library's eulerAngles moved at (" << d.x << ", " << d.y << ", " << d.z << ")";
    }
    EXPECT_EQ(mismatches, 0);
}

// eulerAngles takes the same shortcuts for every rotation, not only a look's: any turn, the two gimbal poles,
// an unnormalised or zero quaternion and ones holding no number.
TEST(QuaternionDirectTest, EulerAnglesMatchesTheLongFormForAnyRotation) {
    std::vector<Quaternion> cases = {{0.0f, 0.0f, 0.0f, 0.0f},
                                     {0.0f, 0.0f, 0.0f, -1.0f},
                                     {0.7071068f, 0.0f, 0.0f, 0.7071068f},
                                     {-0.7071068f, 0.0f, 0.0f, 0.7071068f},
                                     {0.5f, 0.5f, 0.5f, 0.5f},
                                     {kNaN, 0.0f, 0.0f, 1.0f},
                                     {0.0f, kInf, 0.0f, 1.0f},
                                     {3.0f, -4.0f, 0.0f, 12.0f}};
    for (float x : kAngles) {
        for (float y : kAngles)
            cases.push_back(longform::Euler(x, y, 0.0f));
    }
    Random random(99);
    for (int i = 0; i < 200000; ++i) {
        Quaternion q{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f),
                     random.Range(-1.0f, 1.0f)};
        if (random.Range(0, 4) == 0)
            q.z = 0.0f;
        cases.push_back(q);
    }
    int mismatches = 0;
    for (Quaternion q : cases) {
        Vector3 expected = longform::EulerAngles(q);
        Vector3 got = q.eulerAngles();
        if (!SameBits(got, expected) && ++mismatches <= 10)
            ADD_FAILURE() << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << "): got (" << got.x << ", "
                          << got.y << ", " << got.z << ") expected (" << expected.x << ", " << expected.y << ", "
                          << expected.z << ")";
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(QuaternionDirectTest, EulerDirectMatchesTheLongFormForEveryAngle) {
    struct Triple {
        float x, y, z;
    };
    std::vector<Triple> cases;
    for (float x : kAngles) {
        for (float y : kAngles) {
            for (float z : kAngles)
                cases.push_back({x, y, z});
        }
    }
    Random random(17);
    for (int i = 0; i < 200000; ++i)
        cases.push_back({random.Range(-720.0f, 720.0f), random.Range(-720.0f, 720.0f),
                         random.Range(0, 4) == 0 ? 0.0f : random.Range(-720.0f, 720.0f)});
    // What a shell asks for: a pitch between its launch pitch and the look's, then the look's yaw and roll.
    for (int i = 0; i < 200000; ++i) {
        Vector3 look = Quaternion::LookEulerAngles(
            {random.Range(-30.0f, 30.0f), random.Range(-8.0f, 2.0f), random.Range(-30.0f, 30.0f)});
        float launchPitch = random.Range(300.0f, 360.0f);
        cases.push_back({Mathf::LerpAngle(launchPitch, look.x, random.Range(0.0f, 1.0f)), look.y, look.z});
    }
    int mismatches = 0;
    for (const Triple& c : cases) {
        Quaternion expected = longform::Euler(c.x, c.y, c.z);
        Quaternion got = Quaternion::EulerDirect(c.x, c.y, c.z);
        if (!SameBits(got, expected) && ++mismatches <= 10) {
            ADD_FAILURE() << "Euler(" << c.x << ", " << c.y << ", " << c.z << "): got (" << got.x << ", " << got.y
                          << ", " << got.z << ", " << got.w << ") expected (" << expected.x << ", " << expected.y
                          << ", " << expected.z << ", " << expected.w << ")";
        }
        if (!SameBits(Quaternion::Euler(c.x, c.y, c.z), expected) && ++mismatches <= 10)
            ADD_FAILURE() << "the library's Euler moved at (" << c.x << ", " << c.y << ", " << c.z << ")";
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace vh
