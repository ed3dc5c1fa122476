// Rotations. Euler angles are degrees, applied about z, then x, then y; eulerAngles reads them back in [0, 360).
#pragma once

#include "platform/Vector3.h"

namespace vh {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
    // Euler(xDeg, yDeg, zDeg) to the bit, with less work: the three turns are multiplied without the terms
    // that are zero by construction. Where such a zero's sign could reach the result, it is Euler itself.
    static Quaternion EulerDirect(float xDeg, float yDeg, float zDeg);
    // LookRotation(forward).eulerAngles(): a shell's look, in the angles its arc blends.
    static Vector3 LookEulerAngles(Vector3 forward);
    static Quaternion AngleAxis(float angleDeg, Vector3 axis);
    // Rotation whose forward is `forward` and whose up leans towards `up`; identity for a zero forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    static Quaternion Inverse(Quaternion q);
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations; 0 for equal rotations.
    static float Angle(Quaternion a, Quaternion b);

    Vector3 eulerAngles() const;
    Quaternion normalized() const;

    Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const;
    // Same rotation: q and -q are equal.
    bool operator==(Quaternion o) const { return Dot(*this, o) > 0.999999f || Dot(*this, o) < -0.999999f; }
};

} // namespace vh
