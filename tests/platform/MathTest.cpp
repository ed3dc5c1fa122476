// Conventions of the math types: left-handed, y up, Euler order z-x-y, halves-to-even rounding.
#include "platform/Mathf.h"
#include "platform/Quaternion.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// The tolerance is absolute and applies to each axis separately. Failures are reported at these
// lines, so callers that loop over cases need a trace to tell which one failed.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(QuaternionTest, YawTurnsForwardToRightInALeftHandedFrame) {
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    // Positive pitch looks down.
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    Quaternion q = Quaternion::Euler(30, 40, 50);
    // A quaternion product applies its rightmost factor first, so this turns 50 degrees about z,
    // then 30 about x, then 40 about y.
    Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(50, Vector3::forward());
    EXPECT_TRUE(q == manual);
}

TEST(QuaternionTest, EulerRoundTripsIntoZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    // Negative angles come back with 360 added, so -10 reads as 350. Pitch stays within 90 degrees
    // either way because a steeper one has a second triple for the same rotation: (100, 0, 0)
    // equals (80, 180, 180).
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},     {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},        {{45, 180, 0}, {45, 180, 0}},
        {{0, 0, 0}, {0, 0, 0}},           {{89, 10, 5}, {89, 10, 5}},
        {{-45, 270, 90}, {315, 270, 90}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        // This comparison knows nothing of wrapping, so an angle expected as 0 must not come back
        // just under 360.
        ExpectNear(e, c.out, 2e-3f);
        EXPECT_TRUE(Quaternion::Euler(e) == Quaternion::Euler(c.in));
    }
}

TEST(QuaternionTest, EulerAtGimbalLockStillRebuildsTheSameRotation) {
    // At a pitch of 90 yaw and roll turn about the same line, and only their difference counts:
    // (90, 30, 10) is the same rotation as (90, 20, 0). The check therefore compares rotations,
    // not angles.
    Quaternion q = Quaternion::Euler(90, 30, 10);
    EXPECT_TRUE(Quaternion::Euler(q.eulerAngles()) == q);
}

TEST(QuaternionTest, LookRotationFacesTheDirection) {
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, -1, 0.001f}, {-3, 2, 5}};
    for (Vector3 d : dirs) {
        Quaternion q = Quaternion::LookRotation(d);
        ExpectNear(q * Vector3::forward(), d.normalized());
        // Up stays in the plane of world up and the direction.
        EXPECT_GE((q * Vector3::up()).y, -1e-4f);
    }
    // A zero vector has no direction, so the result falls back to identity.
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero()) == Quaternion::identity());
    // Straight up is parallel to world up, which leaves the roll open, so only the forward axis is
    // checked.
    ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(QuaternionTest, AngleSlerpAndRotateTowards) {
    Quaternion a = Quaternion::identity();
    Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    EXPECT_EQ(Quaternion::Angle(b, b), 0.0f);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 45.0f, 1e-3f);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 2.0f) == b) << "t is clamped";
    EXPECT_TRUE(Quaternion::Slerp(a, b, -1.0f) == a);
    // Shortest arc: 270 degrees one way is 90 the other.
    Quaternion c = Quaternion::Euler(0, 270, 0);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, c, 0.5f)), 45.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 30.0f)), 30.0f, 1e-3f);
    // The step of 200 degrees is larger than the 90 left, so it stops at the target instead of
    // passing it.
    EXPECT_TRUE(Quaternion::RotateTowards(a, b, 200.0f) == b);
    ExpectNear(Quaternion::Inverse(b) * (b * Vector3(1, 2, 3)), {1, 2, 3});
}

TEST(MathfTest, LerpAngleTakesTheShorterArcAcrossZero) {
    struct Case {
        float a, b, t, expected;
    };
    // The result is not wrapped: from 350 to 10 the arc is +20, so halfway is 360, not 0. From 0
    // to 190 the shorter arc is -170. With t = 2 the answer is 370 and not 390, since t is clamped
    // to 1.
    const Case cases[] = {
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 190, 1, -170}, {90, 90, 0.3f, 90}, {350, 10, 2, 370}};
    for (const Case& c : cases)
        EXPECT_NEAR(Mathf::LerpAngle(c.a, c.b, c.t), c.expected, 1e-4f) << c.a << "->" << c.b;
    EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(10, 350), -20, 1e-4f);
    // Unlike fmod, the result takes no negative sign from the input: -30 becomes 330.
    EXPECT_NEAR(Mathf::Repeat(-30, 360), 330, 1e-4f);
}

TEST(MathfTest, RoundSendsHalvesToEven) {
    struct Case {
        float in;
        int out;
    };
    const Case cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2}, {3.5f, 4}, {-0.5f, 0},
                          {-1.5f, -2}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        // A negative zero from rounding -0.5 would still pass, since it compares equal to 0.
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
    // Flooring goes towards negative infinity, where a plain cast to int would give 0.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(0.1f), 1);
}

TEST(VectorTest, NormalisingTinyVectorsGivesZero) {
    // A length of 1e-7 counts as zero, so the result is the zero vector rather than a unit vector
    // along x.
    EXPECT_TRUE(Vector3(1e-7f, 0, 0).normalized() == Vector3::zero());
    EXPECT_NEAR(Vector3(3, 4, 0).normalized().magnitude(), 1.0f, 1e-6f);
    EXPECT_TRUE(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3) == Vector3(3, 0, 0));
    // Only 1 unit is left, so a step of 3 lands on the target without overshooting.
    EXPECT_TRUE(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3) == Vector3(1, 0, 0));
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 0, 1}), 90.0f, 1e-4f);
    EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {2, 2, 2}, 1.5f) == Vector3(2, 2, 2));
    EXPECT_TRUE(Vector3::Cross(Vector3::up(), Vector3::forward()) == Vector3::right());
}

} // namespace
} // namespace vh
