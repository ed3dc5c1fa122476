// Exact closest-point, overlap and cast tests on collider shapes placed in the world. Everything is in double
// precision so that touching at exactly the summed radii counts; Bullet only narrows the candidates.
#pragma once

#include "platform/Vector3.h"

namespace vh::geom {

struct Vec {
    double x = 0.0, y = 0.0, z = 0.0;

    constexpr Vec() = default;
    constexpr Vec(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit Vec(Vector3 v) : x(v.x), y(v.y), z(v.z) {}
    Vector3 ToVector3() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }

    constexpr Vec operator+(Vec o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec operator-(Vec o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec operator-() const { return {-x, -y, -z}; }
    constexpr Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

inline double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double SqrLength(Vec v) {
    return Dot(v, v);
}

enum class ShapeKind { Sphere, Box, Capsule };

// A collider's volume in world space, scale already applied.
struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec center; // sphere and box centre, capsule midpoint
    // Next to the centre, so a ball's test reads one cache line of it.
    double radius = 0.0;                             // sphere and capsule
    Vec axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // box: world directions of its local axes (unit)
    Vec half;                                        // box half sizes
    Vec a, b; // capsule segment ends (equal for a capsule no longer than it is wide)
};

struct Aabb {
    Vec min, max;
};

Aabb BoundsOf(const Shape& s);
// The point of the shape nearest to p; p itself when p lies inside.
Vec ClosestPoint(const Shape& s, Vec p);
// Squared distance from p to the shape; 0 inside or on the surface.
double SqrDistance(const Shape& s, Vec p);
// Whether the shape touches or intersects the sphere (touching at exactly the radius counts).
bool OverlapsSphere(const Shape& s, Vec center, double radius);
// Whether two shapes touch or intersect.
bool Overlaps(const Shape& a, const Shape& b);

// First contact of a sphere of radius `inflate` (0 for a ray) moving from `origin` along the unit `direction`,
// within maxDistance. A shape that the start already touches or overlaps is never hit. On a hit, `distance`
// is how far the centre travelled and `normal` points out of the shape at the contact.
bool Cast(const Shape& s, Vec origin, Vec direction, double inflate, double maxDistance, double& distance, Vec& normal);

// Squared distance between segments p1-q1 and p2-q2.
double SqrDistanceSegmentSegment(Vec p1, Vec q1, Vec p2, Vec q2);
// Squared distance from p to segment a-b.
double SqrDistancePointSegment(Vec p, Vec a, Vec b);

} // namespace vh::geom
