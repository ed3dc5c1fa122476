// Quaternion arithmetic. The matrix of Euler(x, y, z) is Ry * Rx * Rz acting on column vectors.
#include "platform/Quaternion.h"

#include "platform/Mathf.h"

#include <cmath>

namespace vh {

namespace {

// Into [0, 360). The inverse sine and tangent give angles within a turn either side of 0, where fmod would
// return its argument unchanged, so it is only called beyond that.
float NormaliseAngle(float deg) {
    float a = std::fabs(deg) < 360.0f ? deg : std::fmod(deg, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    // fmod of a tiny negative value can give exactly 360 after the addition.
    if (a >= 360.0f)
        a -= 360.0f;
    return a;
}

Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
    // Columns of the rotation matrix are right, up, forward.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m21 - m12) / s;
        q.y = (m02 - m20) / s;
        q.z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q.w = (m21 - m12) / s;
        q.x = 0.25f * s;
        q.y = (m01 + m10) / s;
        q.z = (m02 + m20) / s;
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q.w = (m02 - m20) / s;
        q.x = (m01 + m10) / s;
        q.y = 0.25f * s;
        q.z = (m12 + m21) / s;
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q.w = (m10 - m01) / s;
        q.x = (m02 + m20) / s;
        q.y = (m12 + m21) / s;
        q.z = 0.25f * s;
    }
    return q.normalized();
}

} // namespace

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f)
        return identity();
    float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
}

Quaternion Quaternion::EulerDirect(float xDeg, float yDeg, float zDeg) {
    // The same sines and cosines AngleAxis takes about the unit axes, which normalise to themselves.
    const float hx = xDeg * Mathf::Deg2Rad * 0.5f;
    const float hy = yDeg * Mathf::Deg2Rad * 0.5f;
    const float hz = zDeg * Mathf::Deg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    // A term with a zero factor is a signed zero. Added to a sum that is not zero it changes nothing, so a
    // sum left without it is the same float, unless that sum is itself zero: then the sign of the zero is
    // unknown here and Euler decides. The same holds for a zero of the first product whose sign differs
    // here: it only makes zero terms of the second. A NaN fails the test too.
    auto nonZero = [](float v) { return std::fabs(v) > 0.0f; };
    const Quaternion a{cy * sx, sy * cx, -(sy * sx), cy * cx};
    const Quaternion q{a.x * cz + a.y * sz, a.y * cz - a.x * sz, a.w * sz + a.z * cz, a.w * cz - a.z * sz};
    if (!(nonZero(q.x) && nonZero(q.y) && nonZero(q.z) && nonZero(q.w)))
        return Euler(xDeg, yDeg, zDeg);
    return q;
}

Vector3 Quaternion::LookEulerAngles(Vector3 forward) {
    return LookRotation(forward).eulerAngles();
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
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
        // Level with the world up the roll is often an exact zero, and atan2(+-0, x > 0) is that zero.
        ez = m10 == 0.0f && m11 > 0.0f ? m10 : std::atan2(m10, m11);
    } else {
        // Gimbal lock: x is +-90 and only y - z (or y + z) is defined; put it all in y.
        ex = sx > 0.0f ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
        ez = 0.0f;
        ey = sx > 0.0f ? std::atan2(m01, m00) : std::atan2(-m01, m00);
    }
    return {NormaliseAngle(ex * Mathf::Rad2Deg), NormaliseAngle(ey * Mathf::Rad2Deg),
            NormaliseAngle(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f)
        return identity();
    return {x / m, y / m, z / m, w / m};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f)
        return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Looking straight along up: any right works; choose one that keeps the result continuous.
        r = Vector3::Cross(std::fabs(f.y) > 0.5f ? Vector3::forward() : Vector3::up(), f);
        if (f.y > 0.0f)
            r = -r;
    }
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f)
        return identity();
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f)
            axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0.0f)
        b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    float d = std::fabs(Dot(a.normalized(), b.normalized()));
    if (d > 1.0f - 1e-6f)
        return 0.0f;
    return std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Inverse(Quaternion q) {
    float n = Dot(q, q);
    if (n < 1e-12f)
        return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

} // namespace vh
