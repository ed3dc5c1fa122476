// Three-component vector. Left-handed: x right, y up, z forward.
#pragma once

#include "platform/Vector2.h"

#include <cmath>

namespace vh {

// Does component-wise float arithmetic for positions, directions and scales, with the geometric
// helpers built on a few primitives. Lengths go through sqrMagnitude, while angles and projections
// combine it with Dot. Operands are taken by value and results come back as new vectors; the
// compound assignments alone write to their object, by way of the matching plain operator. Helpers
// that divide by a length first handle the degenerate case, so a zero vector gives a defined
// result instead of NaN.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vector2 can be passed where a Vector3 is expected; the way back is explicit
    // because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Tiny vectors have no direction: they normalise to zero.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    explicit operator Vector2() const { return {x, y}; }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(Vector3 a, Vector3 b) {
        // Order matters: swapping a and b negates the result. With these axes right × up gives z =
        // 1 * 1 - 0 * 0 = 1, which is forward.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude(); }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return LerpUnclamped(a, b, t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        Vector3 d{target.x - current.x, target.y - current.y, target.z - current.z};
        float dist = d.magnitude();
        // Returning target itself lands exactly on it, without overshoot or rounding. The zero
        // test still matters when maxDistanceDelta is negative, where the first test fails and the
        // division below would be by zero.
        if (dist <= maxDistanceDelta || dist == 0.0f)
            return target;
        // From the origin towards (10, 0, 0) with a step of 4, s is 0.4 and the result (4, 0, 0).
        float s = maxDistanceDelta / dist;
        return {current.x + d.x * s, current.y + d.y * s, current.z + d.z * s};
    }
    // Unsigned angle in degrees between two directions.
    static float Angle(Vector3 from, Vector3 to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f)
            return 0.0f;
        float c = Dot(from, to) / denom;
        // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        return std::acos(c) * 57.29577951308232f;
    }
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        float sq = onNormal.sqrMagnitude();
        if (sq < 1e-15f)
            return {};
        // Dividing by the squared length lets onNormal have any length: (3, 4, 0) onto (0, 2, 0)
        // gives 8 / 4 = 2, hence (0, 4, 0).
        return onNormal * (Dot(v, onNormal) / sq);
    }
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
    static Vector3 Min(Vector3 a, Vector3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    // Equality within a small tolerance, as game code compares positions that went through arithmetic.
    bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
};

constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

} // namespace vh
